// Tests for the style table: interning until full, and compaction keeping ids and lookups
// consistent for the styles still in use.
#include "vt/detail/style_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa::vt {
namespace {

Style colour(std::uint32_t i) {
  Style s;
  s.fg = Color::rgb_value(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 1);
  return s;
}

TEST(StyleTable, CompactionKeepsUsedStylesFindable) {
  StyleTable t;
  EXPECT_EQ(t.intern(Style{}), 0u);
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i = 0;; ++i) {
    std::uint32_t id = t.intern(colour(i));
    if (id == StyleTable::full) break;
    ASSERT_EQ(id, ids.size() + 1);
    ASSERT_EQ(t.intern(colour(i)), id);  // found again, not added twice
    ids.push_back(id);
  }
  ASSERT_EQ(ids.size() + 1, StyleTable::first_limit);

  // Keep every third style.
  std::vector<std::uint8_t> used(t.size(), 0);
  for (std::size_t i = 0; i < ids.size(); i += 3) used[ids[i]] = 1;
  std::vector<std::uint16_t> remap = t.compact(used);
  const std::size_t kept = t.size();
  EXPECT_EQ(kept, 1 + (ids.size() + 2) / 3);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i % 3 != 0) {
      EXPECT_EQ(remap[ids[i]], 0u);
      continue;
    }
    std::uint16_t now = remap[ids[i]];
    ASSERT_NE(now, 0u);
    EXPECT_EQ(t.get(now), colour(static_cast<std::uint32_t>(i)));
    EXPECT_EQ(t.intern(colour(static_cast<std::uint32_t>(i))), now);
  }
  EXPECT_EQ(t.size(), kept);
  // A dropped style comes back under a new id.
  EXPECT_EQ(t.intern(colour(1)), kept);
}

}  // namespace
}  // namespace vexa::vt
