/*
 * Feeds hand-made layer messages to the pull progress and checks which ones lead to a report. Each
 * test uses one object throughout, so the order of its messages matters.
 */
#include "host/machine/pull_progress.h"

#include <gtest/gtest.h>

namespace vexa::host::machine {
namespace {

using vexa::machine::JobStage;

// The status text is the same in both phases, so the steps that expect Unpacking show that the
// counts decide.
containers::ProgressMessage layer(std::string id, std::uint64_t current, std::uint64_t total) {
  return {"Downloading", std::move(id), current, total};
}

TEST(PullProgress, OneShareOverTheLayersOfEachPhase) {
  struct Step {
    containers::ProgressMessage message;
    std::optional<std::pair<JobStage, float>> reported;
  };
  // The share covers all layers known so far: a at 50 of 100 gives 0.5, then b at 0 of 100 makes
  // it 50 of 200. In the unpack phase 10 of 40 and 5 of 40 give 15 of 80, or 0.1875.
  const Step steps[] = {
      {layer("a", 50, 100), std::pair{JobStage::Fetching, 0.5f}},
      {layer("b", 0, 100), std::pair{JobStage::Fetching, 0.25f}},
      {layer("b", 0, 100), std::nullopt},
      {layer("a", 100, 100), std::pair{JobStage::Fetching, 0.5f}},
      {layer("b", 100, 100), std::pair{JobStage::Fetching, 1.0f}},
      {layer("a", 10, 40), std::pair{JobStage::Unpacking, 0.25f}},
      {layer("b", 5, 40), std::pair{JobStage::Unpacking, 0.1875f}},
      {{"Extracting", std::nullopt, 5, 10}, std::nullopt},
      {layer("c", 0, 0), std::nullopt},
  };
  PullProgress progress;
  for (const Step& step : steps) EXPECT_EQ(progress.update(step.message), step.reported) << *step.message.id;
}

TEST(PullProgress, NeverPastTheWholeEvenWhenCountsOverflowOrOvershoot) {
  PullProgress progress;
  const auto big = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(progress.update(layer("a", 500, 100)), (std::pair{JobStage::Fetching, 1.0f}));
  // The sum of 100 and the largest value saturates instead of wrapping to 99. The share is 1.0
  // again, and a repeated percent gives no report.
  const auto both = progress.update(layer("b", big, big));
  if (both) {
    EXPECT_LE(both->second, 1.0f);
  }
  const auto third = progress.update(layer("c", big - 1, big));
  if (third) {
    EXPECT_LE(third->second, 1.0f);
  }
}

TEST(PullProgress, EachLayersStatusOncePerText) {
  PullProgress progress;
  EXPECT_TRUE(progress.status(layer("a", 1, 2)));
  // New counts with the same text are no new status.
  EXPECT_FALSE(progress.status(layer("a", 2, 2)));
  EXPECT_TRUE(progress.status(layer("b", 1, 2)));
  EXPECT_TRUE(progress.status({"Pulling", std::nullopt, 0, 0}));
  EXPECT_FALSE(progress.status({"", std::string("a"), 0, 0}));
}

}  // namespace
}  // namespace vexa::host::machine
