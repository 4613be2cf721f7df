# Toolchain for 64-bit ARM Linux: Debian's cross compiler (g++-aarch64-linux-gnu) and the arm64
# builds of the libraries from multiarch packages (dpkg --add-architecture arm64), which live
# beside the build machine's under /usr in aarch64-linux-gnu folders. Programs run under
# qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# pkg-config reads the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Test discovery and runs. The programs load the multiarch arm64 C library (libc6:arm64) from /,
# as on an arm64 machine: with the cross compiler's copy (-L /usr/aarch64-linux-gnu) a program
# that starts a thread or forks hangs under qemu 7.2.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
