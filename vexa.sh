#!/usr/bin/env bash
# vexa.sh run | test
# The one place that lists the Debian packages vexa needs to build, run and test.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config git
  clang-16 libclang-rt-16-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  libutf8proc-dev libicu-dev zlib1g-dev libpng-dev
  libasio-dev libssh-dev libssl-dev libargon2-dev nlohmann-json3-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev libgtk-4-dev libx11-dev libxext-dev libxi-dev libxfixes-dev
  libwebkitgtk-6.0-dev libsecret-1-dev
  fonts-dejavu-core fonts-noto-color-emoji fonts-droid-fallback
  # test peers and measurement
  xvfb xauth openbox xdotool xclip wmctrl x11-utils imagemagick desktop-file-utils webp-pixbuf-loader
  openssh-server openssh-client putty-tools curl tmux python3 libvterm-dev valgrind unicode-data
  vim less
  dbus-daemon gnome-keyring
  podman runc docker-registry busybox-static
  # the arm64 cross build (CTest label cross): compiler, emulator and the arm64 libraries
  g++-aarch64-linux-gnu qemu-user-static libc6:arm64 libstdc++6:arm64
  libutf8proc-dev:arm64 libicu-dev:arm64 zlib1g-dev:arm64 libpng-dev:arm64
  libssl-dev:arm64 libssh-dev:arm64 libargon2-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
)

setup() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "vexa.sh: installing ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "vexa.sh: run as root to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  # The :arm64 packages come from Debian's multiarch archive.
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo[@]}" dpkg --add-architecture arm64
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

jobs() { nproc 2>/dev/null || echo 4; }

# The tests of a build that failed and then passed on ctest's second run, one a line, read from
# ctest's log of every run (a test's output there lies between "Output:" and "<end of output>").
retried_tests() {
  awk '
    /^<end of output>$/ { output = 0; next }
    output { next }
    /^Output:$/ { output = 1; next }
    /^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, ": ") + 2); next }
    /^Test Failed\.$/ { failed[name] = 1; next }
    /^Test Passed\.$/ && failed[name] && !shown[name]++ { print name }
  ' "$1/Testing/Temporary/LastTest.log"
}

# Prints the tests that passed only when run again; false when one of them has no display label.
# A display test may lose its window's frame to a loaded X server and is let through; any other
# test that needs a second run is flaky, and a retry must not hide it.
check_retries() {
  local dir=$1 retried display name status=0
  [ -f "$dir/Testing/Temporary/LastTest.log" ] || return 0
  retried=$(retried_tests "$dir")
  [ -n "$retried" ] || return 0
  display=$(ctest --test-dir "$dir" -N -L '^display$' | sed -n 's/^ *Test *#[0-9]*: //p')
  echo "Passed only on the second run ($dir):"
  while IFS= read -r name; do
    if grep -qxF -- "$name" <<<"$display"; then
      echo "  $name (display: allowed)"
    else
      echo "  $name (flaky: fails the run)"
      status=1
    fi
  done <<<"$retried"
  return $status
}

run_tests() {
  local status=0
  build default
  # Tests share one loaded machine with real shells, sshd and Podman (the sanitized ones slowed
  # several times over); a test that fails is run once more, so that check_retries can tell a
  # display test's lost frame from a failure. The log keeps the first failure.
  ctest --test-dir build/default --output-on-failure -j "$(jobs)" --repeat until-pass:2 || status=1
  check_retries build/default || status=1
  build sanitize
  ctest --test-dir build/sanitize --output-on-failure -j "$(jobs)" -LE 'display|containers|fuzz' \
    --repeat until-pass:2 || status=1
  check_retries build/sanitize || status=1
  build fuzz
  if [ -n "$(ctest --test-dir build/fuzz -N -L fuzz | grep 'Test #' || true)" ]; then
    ctest --test-dir build/fuzz --output-on-failure -j "$(jobs)" -L fuzz || status=1
  fi
  return $status
}

case "${1:-}" in
  run)
    shift
    setup
    build default
    exec build/default/src/main/vexa "$@"
    ;;
  test)
    setup
    run_tests
    ;;
  *)
    echo "usage: ./vexa.sh run [vexa options] | ./vexa.sh test" >&2
    exit 2
    ;;
esac
