#include "base/free_heap.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>

namespace vexa::base {
namespace {

// A big block freed does not send the next big blocks into the heap, where a small block
// still live beside them keeps their pages once they are freed.
TEST(FreeHeap, BigBlocksAreMappedAfterABiggerOneWasFreed) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "glibc's allocator only";
#else
  configure_heap();
  // Volatile: the compiler drops an allocation nothing reads.
  void* volatile big = std::malloc(16u << 20);
  std::free(big);
  const std::size_t mapped = mallinfo2().hblks;
  void* volatile block = std::malloc(1u << 20);
  EXPECT_EQ(mallinfo2().hblks, mapped + 1) << "the block came from the heap";
  std::free(block);
#endif
}

}  // namespace
}  // namespace vexa::base
