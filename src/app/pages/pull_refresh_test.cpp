// The pull's hints by how far the rubber-banded body lies below its top.
#include "app/pages/pull_refresh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::app {
namespace {

TEST(PullRefresh, HintsFollowTheRubberBandedPull) {
  using base::TextId;
  struct Case {
    float offset, overscroll;
    std::optional<TextId> hint;
  } cases[] = {
      {0, 0, std::nullopt},
      {0, -20, std::nullopt},               // 18.8 px shown
      {0, -22, TextId::PullToRefresh},      // 20.6 px
      {0, -146, TextId::PullToRefresh},     // 95.8 px
      {0, -147, TextId::ReleaseToRefresh},  // 96.2 px: 160 × ln 2.5 of drag
      {0, -1000, TextId::ReleaseToRefresh},
      {40, 0, std::nullopt},   // scrolled, not pulled
      {0, 300, std::nullopt},  // pulled past the bottom
      {0, std::nanf(""), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pull_hint(c.offset, c.overscroll), c.hint) << c.overscroll;
}

}  // namespace
}  // namespace vexa::app
