// Two detail maps merged: shared keys get both values, keys of one map keep their own.
#include "machine/detail_maps.h"

#include <gtest/gtest.h>

namespace vexa::machine {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(DetailMaps, SharedKeysJoinTheirValuesAndTheOthersKeepTheirOwn) {
  TextMap secondary{{"bridge", "fd00::2"}, {"lan", ""}, {"only-v6", "fd00::9"}};
  const Pairs merged = merge_detail_maps(
      {{"bridge", "10.0.0.2"}, {"lan", "192.168.1.4"}, {"only-v4", "10.1.0.3"}, {"wan", ""}},
      secondary);
  EXPECT_EQ(merged, (Pairs{{"bridge", "10.0.0.2 · fd00::2"},
                           {"lan", "192.168.1.4 · "},
                           {"only-v4", "10.1.0.3"},
                           {"wan", ""}}));
  EXPECT_EQ(secondary, (TextMap{{"only-v6", "fd00::9"}})) << "matched keys are taken out";

  EXPECT_EQ(combined_detail_map({{"b", "1"}, {"d", "2"}}, {{"a", "x"}, {"b", "y"}, {"c", "z"}}),
            (Pairs{{"a", "x"}, {"b", "1 · y"}, {"c", "z"}, {"d", "2"}}));
}

}  // namespace
}  // namespace vexa::machine
