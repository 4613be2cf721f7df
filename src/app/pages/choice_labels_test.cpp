/*
 * Checks the label texts at their limits: zero, sizes around a whole terabyte, and the top of each
 * integer type.
 */
#include "app/pages/choice_labels.h"

#include <gtest/gtest.h>

#include <array>

namespace vexa::app {
namespace {

TEST(ChoiceLabels, DiskSizesReadAsTerabytesOnlyWhenWhole) {
  // The last size is 4194303 times 1024, the largest whole terabyte that fits 32 bits.
  const std::array<std::uint32_t, 6> sizes{0, 512, 1024, 1536, 2048, 4'294'966'272};
  EXPECT_EQ(disk_size_labels(sizes), (std::vector<std::string>{"0 GB", "512 GB", "1 TB",
                                                               "1536 GB", "2 TB", "4194303 TB"}));
  // The last number is the largest a 64-bit unsigned value holds.
  const std::array<std::uint64_t, 3> numbers{0, 7, 18'446'744'073'709'551'615ULL};
  EXPECT_EQ(number_choice_labels(numbers),
            (std::vector<std::string>{"0", "7", "18446744073709551615"}));
}

}  // namespace
}  // namespace vexa::app
