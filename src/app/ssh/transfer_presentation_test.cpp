// How a transfer reads: its state with the share done, its heading, and its answers.
#include "app/ssh/transfer_presentation.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

namespace status = transport::transfer_status;

// The byte total comes before the bytes done, and likewise for items. Items default to 0, which
// leaves the bytes alone to decide the share.
TransferView view(transport::TransferStatus state, std::optional<std::uint64_t> total_bytes, std::uint64_t bytes,
                  std::uint64_t total_items = 0, std::uint64_t done_items = 0) {
  TransferView v;
  v.status = std::move(state);
  v.total_bytes = total_bytes;
  v.bytes_done = bytes;
  v.total_items = total_items;
  v.done_items = done_items;
  return v;
}

TEST(TransferPresentation, RunningTransfersShowTheShareDone) {
  // A byte total of 0 gives no share, so 4 of 10 items decide.
  EXPECT_EQ(transfer_state_text(view(status::Running{}, 0, 0, 10, 4)), "Running · 40%");
  EXPECT_EQ(transfer_state_text(view(status::Running{}, 100, 250)), "Running · 100%");
  // Bytes moved without a total, and no items: no share, so no percentage.
  EXPECT_EQ(transfer_state_text(view(status::Running{}, std::nullopt, 7)), "Running");
  // Half the bytes are done, yet only a running transfer shows a percentage.
  EXPECT_EQ(transfer_state_text(view(status::Asking{"a"}, 100, 50)), "Action needed");
  EXPECT_EQ(transfer_state_text(view(status::Failed{"x"}, 100, 50)), "Failed");
}

// A finished transfer that skipped items says how many, in its state and its status.
TEST(TransferPresentation, DoneTransfersCountWhatWasSkipped) {
  TransferView done = view(status::Done{}, 100, 100, 3, 3);
  EXPECT_EQ(transfer_state_text(done), "Done");
  EXPECT_EQ(transfer_status_text(done), "Done");
  done.skipped_items = 2;
  EXPECT_EQ(transfer_state_text(done), "Done · 2 skipped");
  EXPECT_EQ(transfer_status_text(done), "Done · 2 skipped");
}

// The rate and the time left come once there is a rate; the time left only with a total.
TEST(TransferPresentation, RunningTransfersShowTheirRateAndTimeLeft) {
  struct Case {
    std::optional<std::uint64_t> total;
    std::uint64_t done;
    std::optional<std::uint64_t> rate;
    const char* text;
  };
  // The second case has 1,500,000 bytes left at 100,000 a second, hence 15 s. The third has no
  // total, and so neither a share nor a time left.
  const std::vector<Case> cases = {
      {2'000'000, 500'000, std::nullopt, "500 kB / 2.0 MB · 25%"},
      {2'000'000, 500'000, 100'000, "500 kB / 2.0 MB · 25% · 100 kB/s · 15 s left"},
      {std::nullopt, 500'000, 100'000, "500 kB so far · 100 kB/s"},
  };
  for (const Case& c : cases) {
    // One item, so the text is the amount alone; with 0 items it would be the getting-ready text.
    TransferView v = view(status::Running{}, c.total, c.done, 1);
    v.byte_rate = c.rate;
    EXPECT_EQ(transfer_status_text(v), c.text);
  }
}

TEST(TransferPresentation, HeadingsAndAnswersFollowTheItems) {
  // total_items is 1 here while item_count becomes 3 below: the heading follows item_count, the
  // answers follow total_items.
  TransferView v = view(status::Asking{"a"}, std::nullopt, 0, 1);
  v.id = 9;
  v.category = 1;
  v.current_name = "a.txt";
  v.item_count = 3;
  EXPECT_EQ(transfer_heading(v), "Download · a.txt +2 more");

  const PageAction base{12, 16};
  std::vector<std::string> labels;
  for (const auto& e : transfer_answer_entries(v, base)) labels.push_back(e.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Replace", "Skip", "Cancel"}));
  v.total_items = 3;
  const auto several = transfer_answer_entries(v, base);
  ASSERT_EQ(several.size(), 5U);
  EXPECT_EQ(several[1].label, "Replace All");
  EXPECT_EQ(several[1].action.arg, static_cast<std::uint8_t>(transport::ConflictAnswer::ReplaceAll));
  // The last answer, Cancel, carries the transfer's id as well.
  EXPECT_EQ(several[4].action.value, 9U);
}

}  // namespace
}  // namespace vexa::app
