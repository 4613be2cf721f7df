#include "app/pages/heap_return.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

using base::Duration;
using base::Instant;

const Instant kStart{100, 0};

Instant at(std::uint64_t ms) { return kStart + Duration::from_millis(ms); }

// Output below the burst size never asks for a return, however long it is quiet after.
TEST(HeapReturnTest, SmallOutputKeepsTheHeap) {
  HeapReturn heap;
  heap.fed(HeapReturn::kBurstBytes / 2, at(0));
  heap.fed(HeapReturn::kBurstBytes / 2 - 1, at(10));
  EXPECT_EQ(heap.deadline(), std::nullopt);
  EXPECT_FALSE(heap.due(at(60'000)));
}

// A burst returns the heap once it has been quiet for kQuiet after its last output, once; the
// count then starts over.
TEST(HeapReturnTest, ABurstReturnsTheHeapOnceItIsQuiet) {
  HeapReturn heap;
  const std::uint64_t quiet = HeapReturn::kQuiet.as_millis();
  heap.fed(HeapReturn::kBurstBytes, at(0));
  heap.fed(1000, at(500));
  EXPECT_EQ(heap.deadline(), at(500 + quiet)) << "more output puts it off";
  EXPECT_FALSE(heap.due(at(499 + quiet)));
  heap.fed(0, at(800));
  EXPECT_TRUE(heap.due(at(500 + quiet))) << "feeding nothing is no output";
  EXPECT_FALSE(heap.due(at(501 + quiet)));
  EXPECT_EQ(heap.deadline(), std::nullopt);
  heap.fed(HeapReturn::kBurstBytes - 1, at(5000));
  EXPECT_EQ(heap.deadline(), std::nullopt);
}

}  // namespace
}  // namespace vexa::app
