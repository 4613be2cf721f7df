// The sanitizer runtime's defaults, built into every sanitized program.
//
// GCC 12's and clang 16's runtimes take a thread's dynamic TLS block that starts 16 bytes into a
// page for one behind a header of glibc before 2.25, and read the two words before it as the
// block's bounds. This glibc has no such header, and a heap block lands there by chance: the leak
// checker then scans whatever the words held and crashes at exit. Without the interception it
// does not track those blocks at all.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
