// Transfer entries: the folders a job concerns, the progress throttle, missing entries, and the
// question-and-answer exchange across threads.
#include "transport/transfer_entry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/fake_time_source.h"
#include "base/testing/wait_until.h"
#include "transport/answer_slot.h"

namespace vexa::transport {
namespace {

using ssh_client::RemoteEntry;
using ssh_client::RemoteEntryKind;

RemoteEntry entry(std::string path) {
  RemoteEntry e;
  e.name = path.substr(path.rfind('/') + 1);
  e.path = std::move(path);
  e.kind = RemoteEntryKind::File;
  return e;
}

TEST(TransferJob, AffectedFoldersCategoriesAndFirstNames) {
  struct Case {
    TransferJob job;
    std::vector<std::string> folders;
    std::uint8_t category;
    std::string first;
    std::uint64_t count;
  };
  const std::vector<Case> cases = {
      {transfer_jobs::UploadItems{{{"/l/a", "a", 1, false}, {"/l/b", "b", 2, true}}, "/srv"}, {"/srv"}, 0, "a", 2},
      {transfer_jobs::UploadFolder{"/l/tree", "tree", "/srv"}, {"/srv"}, 0, "tree", 1},
      {transfer_jobs::Download{{entry("/srv/x/f"), entry("/srv/g")}, "/l", "Downloads"}, {"/srv/x"}, 1, "f", 2},
      {transfer_jobs::Download{{entry("/f")}, "/l", ""}, {"/"}, 1, "f", 1},
      {transfer_jobs::Move{{entry("/a/b")}, "/c"}, {"/a", "/c"}, 2, "b", 1},
      {transfer_jobs::Move{{}, "/c"}, {"/c"}, 2, "", 0},
      {transfer_jobs::Delete{{}}, {}, 3, "", 0},
      {transfer_jobs::Send{true, std::nullopt, {{"/l/a", "a", 1, false}}}, {}, 0, "a", 1},
      {transfer_jobs::Send{false, "/tmp", {}}, {"/tmp"}, 0, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job.index());
    EXPECT_EQ(affected_folders(c.job), c.folders);
    EXPECT_EQ(job_category(c.job), c.category);
    EXPECT_EQ(first_item_name(c.job), c.first);
    EXPECT_EQ(job_item_count(c.job), c.count);
  }
}

// A list with one job's entry and the handle to it, on a clock the test moves by hand.
struct Fixture {
  std::shared_ptr<base::FakeTimeSource> time = std::make_shared<base::FakeTimeSource>();
  base::Clock clock = base::clock_new(time);
  RemoteFilesShared shared = std::make_shared<TransferList>();
  std::atomic<int> wakes{0};
  std::optional<TransferJobHandle> handle;

  Fixture() {
    auto server = std::make_shared<TransferServer>();
    server->label = "files";
    server->server_id = 9;
    auto e = new_transfer_entry(1, server, transfer_jobs::Delete{{entry("/a/b")}}, clock);
    handle.emplace([this] { ++wakes; }, 1, shared, e.cancel, e.answer, clock);
    shared->entries.push_back(std::move(e));
  }
  TransferEntry& e() { return shared->entries.front(); }
  void advance_ms(std::uint64_t ms) { time->advance(base::Duration::from_millis(ms)); }
};

TEST(TransferEntry, ANewEntryRunsWithNothingCounted) {
  Fixture f;
  EXPECT_EQ(f.e().status, TransferStatus{transfer_status::Running{}});
  EXPECT_EQ(f.e().server_label, "files");
  EXPECT_EQ(f.e().current_name, "b");
  EXPECT_EQ(f.e().folders, std::vector<std::string>{"/a"});
  EXPECT_EQ(f.e().category, 3);
  EXPECT_FALSE(f.e().total_bytes.has_value());
  EXPECT_FALSE(f.e().last_wake.has_value());
  EXPECT_FALSE(f.e().cancel.is_cancelled());
}

TEST(TransferEntry, ProgressWakesTheUiOnlyWhenItHasNoRefreshDeadline) {
  Fixture f;
  // The first report has no earlier wake to hold it back; the UI then holds a deadline.
  f.handle->report_transfer_progress(0, 10);
  EXPECT_EQ(f.wakes, 1);
  EXPECT_FALSE(f.e().wake_pending);
  EXPECT_TRUE(f.e().refresh_armed);
  const auto stamped = *f.e().last_wake;

  // Reports before and past the deadline wait for the UI, which comes at it anyway.
  for (const int ms : {10, 139, 1, 500}) {
    f.advance_ms(ms);
    f.handle->report_transfer_progress(0, 20);
  }
  f.handle->report_delete_progress("x");
  EXPECT_EQ(f.wakes, 1);
  EXPECT_TRUE(f.e().wake_pending);
  EXPECT_EQ(*f.e().last_wake, stamped);
  EXPECT_EQ(f.e().deleting_name, "x");

  // The UI let its deadline go (nothing was owed): a report soon after its last refresh wakes it
  // once to name the next one, a later one at once.
  f.e().wake_pending = false;
  f.e().refresh_armed = false;
  f.e().last_wake = base::clock_now(f.clock);
  f.advance_ms(10);
  f.handle->report_transfer_progress(100, 5);
  EXPECT_EQ(f.wakes, 2);
  EXPECT_TRUE(f.e().wake_pending);
  EXPECT_EQ(f.e().bytes_done, 105U);
  f.e().refresh_armed = false;
  f.advance_ms(150);
  f.handle->report_transfer_progress(100, 6);
  EXPECT_EQ(f.wakes, 3);
  EXPECT_FALSE(f.e().wake_pending);
}

// A report of the bytes already shown owes the page nothing: no wake, and a held deadline finds
// nothing to refresh.
TEST(TransferEntry, ProgressThatChangesNothingNeitherWakesNorOwesARefresh) {
  Fixture f;
  f.handle->report_transfer_progress(0, 10);
  ASSERT_EQ(f.wakes, 1);
  f.advance_ms(10);
  f.handle->report_transfer_progress(4, 6);
  EXPECT_FALSE(f.e().wake_pending);

  f.e().refresh_armed = false;
  f.advance_ms(500);
  f.handle->report_transfer_progress(0, 10);
  EXPECT_EQ(f.wakes, 1);
  EXPECT_FALSE(f.e().refresh_armed);
}

TEST(TransferEntry, AMissingEntryIsLeftAloneButPlainChangesStillWake) {
  Fixture f;
  f.shared->entries.clear();
  f.handle->report_transfer_progress(0, 10);
  f.handle->report_delete_progress("x");
  EXPECT_EQ(f.wakes, 0);
  f.handle->set_total_items(3);
  f.handle->finish_transfer(transfer_outcomes::Done{}, {});
  EXPECT_EQ(f.wakes, 2);
  EXPECT_EQ(f.handle->bytes_done(), 0U);
}

TEST(TransferEntry, CountsNamesAndTheOutcome) {
  Fixture f;
  f.handle->set_totals(4, 1000);
  f.handle->record_uploaded_file(0, 300, "/srv/a", false);
  f.handle->record_uploaded_file(300, 200, "/srv/b", true);
  f.handle->count_item_skipped();
  f.handle->count_skipped_bytes(100);
  f.handle->record_downloaded_item(600, 50);
  EXPECT_EQ(f.e().total_items, 4U);
  EXPECT_EQ(f.e().total_bytes, 1000U);
  EXPECT_EQ(f.e().done_items, 4U);
  EXPECT_EQ(f.e().skipped_items, 1U);
  EXPECT_EQ(f.e().bytes_done, 650U);
  EXPECT_EQ(f.e().first_result_path, "/srv/a");

  for (const auto& [path, name] : std::vector<std::pair<std::string, std::string>>{
           {"/srv/x/file.txt", "file.txt"}, {"bare", "bare"}, {"/srv/folder/", ""}}) {
    f.handle->set_current_name(path);
    EXPECT_EQ(f.e().current_name, name) << path;
  }

  f.handle->set_send_plan(2, 30, "/tmp");
  EXPECT_EQ(f.e().folders, std::vector<std::string>{"/tmp"});
  // Sent paths as they are typed into a terminal: a drive path in its drive form.
  f.handle->record_sent_file(650, 10, "/C:/Users/me/a.txt");
  f.handle->record_sent_file(660, 20, "/tmp/b.txt");
  EXPECT_EQ(f.e().sent_paths, (std::vector<std::string>{"C:\\Users\\me\\a.txt", "/tmp/b.txt"}));
  EXPECT_EQ(f.e().bytes_done, 680U);

  f.handle->report_delete_progress("d");
  f.handle->clear_deleting_name();
  EXPECT_FALSE(f.e().deleting_name.has_value());

  f.handle->finish_transfer(transfer_outcomes::Failed{"Not found."}, base::Instant{5, 0});
  EXPECT_EQ(f.e().status, TransferStatus{transfer_status::Failed{"Not found."}});
  EXPECT_TRUE(is_final(f.e().status));
  EXPECT_EQ(f.e().finished_at, (base::Instant{5, 0}));
  EXPECT_FALSE(f.e().wake_pending);
}

TEST(TransferEntry, AQuestionWaitsForTheAnswerFromAnotherThread) {
  Fixture f;
  std::thread page([&] {
    // Answer once the question is on show.
    EXPECT_TRUE(test_support::wait_until([&] {
      std::lock_guard lock(f.shared->mutex);
      return std::holds_alternative<transfer_status::Asking>(f.e().status);
    }, std::chrono::seconds(20), std::chrono::milliseconds(1)));
    {
      std::lock_guard lock(f.shared->mutex);
      EXPECT_EQ(f.e().status, TransferStatus{transfer_status::Asking{"a.txt"}});
    }
    f.e().answer->store(ConflictAnswer::SkipAll);
  });
  EXPECT_EQ(f.handle->ask_transfer_question("a.txt"), ConflictAnswer::SkipAll);
  page.join();
  EXPECT_EQ(f.e().status, TransferStatus{transfer_status::Running{}});

  // An answer is taken once; the next question waits for its own.
  std::thread second([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    f.e().answer->store(ConflictAnswer::Replace);
  });
  EXPECT_EQ(f.handle->ask_transfer_question("b.txt"), ConflictAnswer::Replace);
  second.join();
}

TEST(TransferEntry, ACancelWinsOverAnyAnswer) {
  Fixture f;
  // While waiting: the queue cancels the token, then wakes the slot.
  std::thread page([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    f.e().cancel.cancel();
    f.e().answer->wake();
  });
  EXPECT_EQ(f.handle->ask_transfer_question("a"), ConflictAnswer::Cancel);
  page.join();
  // An answer stored after the cancel is ignored.
  f.e().answer->store(ConflictAnswer::Replace);
  EXPECT_EQ(f.handle->ask_transfer_question("b"), ConflictAnswer::Cancel);
}

}  // namespace
}  // namespace vexa::transport
