#include "base/free_heap.h"

#include <malloc.h>

namespace vexa::base {

namespace {

// The main arena, which the UI thread allocates in, and three for every other thread.
constexpr int kHeapArenas = 4;
// glibc's own first threshold, kept from rising.
constexpr int kMappedBlockBytes = 128 * 1024;

}  // namespace

void return_free_heap() {
// Under AddressSanitizer the program's blocks are the sanitizer's, and glibc's heap is never set
// up: threads ending together would each set it up in malloc_trim, racing its first use.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  ::malloc_trim(0);
#endif
}

void configure_heap() {
#if defined(__GLIBC__)
  ::mallopt(M_ARENA_MAX, kHeapArenas);
  ::mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
#endif
}

}  // namespace vexa::base
