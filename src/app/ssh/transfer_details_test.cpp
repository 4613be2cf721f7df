// The details dialog of a transfer: which lines each kind and state shows, and its buttons.
#include "app/ssh/transfer_details.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

namespace status = transport::transfer_status;
using Command = TransferDetailsButton::Command;
using CopyPath = TransferDetailsButton::CopyPath;

// The base that each test here copies and then alters. Starting at 100 s and ending at 102 s with
// 2048 bytes, it must read as 2.0 s at 1.0 kB/s.
TransferView finished_upload() {
  TransferView v;
  v.id = 4;
  v.category = 0;
  v.status = status::Done{};
  v.server_label = "box";
  v.current_name = "a.txt";
  v.item_count = 1;
  v.total_items = 1;
  v.done_items = 1;
  // A drive path written with a leading slash; the dialog is expected to show it as C:\Users\me.
  v.folders = {"/C:/Users/me"};
  v.total_bytes = 2048;
  v.bytes_done = 2048;
  v.queued_at = base::Instant{100, 0};
  v.finished_at = base::Instant{102, 0};
  // The last number is the offset from UTC in minutes: 120 appears as +02:00.
  v.queued_local_time = {true, 2024, 5, 1, 14, 3, 9, 120};
  return v;
}

std::vector<std::string> labels(const TransferDetails& d) {
  std::vector<std::string> out;
  for (const auto& b : d.buttons) out.push_back(b.label);
  return out;
}

TEST(TransferDetails, ADoneUploadListsItsLinesAndOffersItsRemotePath) {
  const TransferDetails d = transfer_details(finished_upload(), {});
  EXPECT_EQ(d.title, "Upload · a.txt");
  EXPECT_EQ(d.body,
            "Status\tDone\nServer\tbox\nTo\tC:\\Users\\me\nSize\t2.0 kB\n"
            "Started\t2024-05-01 14:03:09 +02:00\nTook\t2.0 s · 1.0 kB/s");
  ASSERT_EQ(d.buttons.size(), 1U);
  EXPECT_EQ(d.buttons[0].label, "Copy Path");
  // No sent path is set, so the path offered is the folder joined with the current name, in the
  // folder's backslash form.
  EXPECT_EQ(std::get<CopyPath>(d.buttons[0].action).path, "C:\\Users\\me\\a.txt");
}

TEST(TransferDetails, KindsShowTheirFoldersAndMissingValuesLeaveNoLine) {
  TransferView v = finished_upload();
  v.status = status::Running{};
  v.finished_at.reset();
  v.queued_local_time.valid = false;
  v.total_bytes.reset();
  v.total_items = 0;  // not counted yet: no share done
  v.done_items = 0;
  v.category = 1;
  v.folders = {"/home/me"};
  v.destination_label = "Downloads";
  EXPECT_EQ(transfer_details(v, {}).body,
            "Status\tRunning\nServer\tbox\nFrom\t/home/me\nTo\tDownloads");
  v.category = 3;
  v.server_label.clear();
  EXPECT_EQ(transfer_details(v, {}).body, "Status\tRunning\nIn\t/home/me");
  v.category = 2;
  // /C:x has no slash after the colon, so it is not taken for a drive path and stays as written.
  v.folders = {"/a", "/C:x"};
  EXPECT_EQ(transfer_details(v, {}).body, "Status\tRunning\nFrom\t/a\nTo\t/C:x");
  // Known sent paths replace the From and To lines with a single Path line, where two spaces
  // separate them.
  v.sent_paths = {"/tmp/x", "/tmp/y"};
  EXPECT_EQ(transfer_details(v, {}).body, "Status\tRunning\nPath\t/tmp/x  /tmp/y");
}

TEST(TransferDetails, ProgressItemsAndErrorsByState) {
  TransferView v = finished_upload();
  v.status = status::Running{};
  v.finished_at.reset();
  v.queued_local_time.valid = false;
  // Bytes decide the percentage before items do: 1024 of 2048 gives 50%, although 1 of 3 items
  // would give 33%.
  v.bytes_done = 1024;
  v.total_items = 3;
  v.done_items = 1;
  v.skipped_items = 1;
  const TransferDetails running = transfer_details(v, {});
  EXPECT_EQ(running.body,
            "Status\tRunning · 50%\nServer\tbox\nTo\tC:\\Users\\me\nSize\t1.0 kB / 2.0 kB · 50%\n"
            "Items\t1/3 items · 1 skipped");
  EXPECT_EQ(labels(running), std::vector<std::string>{"Cancel"});
  EXPECT_EQ(std::get<Command>(running.buttons[0].action).code, transfer_command::kCancelRunning);

  v.status = status::Failed{"Permission denied"};
  v.finished_at = base::Instant{99, 0};  // before the start: counts as no time
  const TransferDetails failed = transfer_details(v, {});
  // The time shown bottoms out at 0.1 s, and no rate follows it: the Error line comes directly
  // after.
  EXPECT_NE(failed.body.find("\nTook\t0.1 s\nError\tPermission denied"), std::string::npos) << failed.body;
  EXPECT_EQ(labels(failed), std::vector<std::string>{"Retry"});
  EXPECT_EQ(std::get<Command>(failed.buttons[0].action).entry_id, 4U);
}

TEST(TransferDetails, AnswersFollowTheItemCountAndSeveralDoneFilesOfferNoPath) {
  TransferView v = finished_upload();
  v.status = status::Asking{"a.txt"};
  EXPECT_EQ(labels(transfer_details(v, {})),
            (std::vector<std::string>{"Replace", "Skip", "Cancel"}));
  // The two All answers depend on total_items; item_count is still 1 here.
  v.total_items = 3;
  const TransferDetails several = transfer_details(v, {});
  EXPECT_EQ(labels(several), (std::vector<std::string>{"Replace", "Replace All", "Skip", "Skip All", "Cancel"}));
  EXPECT_EQ(std::get<Command>(several.buttons[3].action).code,
            static_cast<std::uint8_t>(transport::ConflictAnswer::SkipAll));

  // With three items done and no sent path there is no single path to offer, so the button goes.
  // One sent path brings it back, and is used as it stands instead of folder and name.
  v.status = status::Done{};
  EXPECT_TRUE(transfer_details(v, {}).buttons.empty());
  v.sent_paths = {"/home/me/Downloads/a.txt"};
  EXPECT_EQ(std::get<CopyPath>(transfer_details(v, {}).buttons.at(0).action).path,
            "/home/me/Downloads/a.txt");
}

}  // namespace
}  // namespace vexa::app
