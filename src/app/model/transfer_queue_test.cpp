// The transfer queue with workers the test drives: the finished-entry trim, retry, questions
// answered and cancelled across threads, progress coalesced under a fake clock, a worker that
// cannot start, and temporary upload copies removed with their entries.
#include "app/model/transfer_queue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "base/fake_time_source.h"
#include "base/testing/temp_dir.h"
#include "base/testing/wait_until.h"

namespace vexa::app {
namespace {

using transport::ConflictAnswer;
using transport::TransferJobHandle;
namespace transfer_jobs = transport::transfer_jobs;
namespace status = transport::transfer_status;

// The starter only stores the handle and runs no thread, so handles[n] belongs to the nth job
// enqueued, counted from 0. The clock is declared before the queue because the queue's initializer
// reads it.
struct QueueFixture {
  std::shared_ptr<base::FakeTimeSource> time = std::make_shared<base::FakeTimeSource>();
  std::atomic<int> wakes{0};
  std::vector<TransferJobHandle> handles;  // the workers' ends, driven by the test
  bool refuse_start = false;
  TransferQueue queue{std::make_shared<transport::PosixLocalFiles>(), [this] { ++wakes; }, base::clock_new(time),
                      [this](auto, TransferJobHandle handle, auto, auto) -> std::expected<void, base::IoError> {
                        if (refuse_start) return std::unexpected(base::IoError::from_errno(EAGAIN));
                        handles.push_back(std::move(handle));
                        return {};
                      }};
  std::shared_ptr<transport::TransferServer> server = [] {
    auto s = std::make_shared<transport::TransferServer>();
    s->label = "files";
    s->server_id = 7;
    return s;
  }();

  std::uint64_t enqueue(std::string name = "a") {
    // The last item field marks a temporary copy; false here means that clearing the entry leaves
    // the path alone.
    return queue.enqueue(server, transfer_jobs::UploadItems{{{"/l/" + name, name, 1, false}}, "/srv"});
  }
  void finish(std::size_t worker) {
    handles.at(worker).finish_transfer(transport::transfer_outcomes::Done{}, base::clock_now(base::clock_new(time)));
  }
  transport::TransferStatus status_of(std::uint64_t id) const {
    for (const auto& v : queue.snapshot()) {
      if (v.id == id) return v.status;
    }
    // An id without an entry reads as Canceled, so a test expecting another status also proves
    // that the entry exists.
    return status::Canceled{};
  }
};

TEST(TransferQueue, KeepsFiftyFinishedEntriesAndEveryRunningOne) {
  QueueFixture f;
  const std::uint64_t running = f.enqueue("running");
  for (int i = 0; i < 51; ++i) {
    f.enqueue(std::to_string(i));
    // The last handle is the job just enqueued, so "running" at index 0 is never finished.
    f.finish(f.handles.size() - 1);
  }
  // 51 finished now; the trim runs on the next enqueue.
  EXPECT_EQ(f.queue.snapshot().size(), 52U);
  // This enqueue finds 51 finished entries and drops one, so the total stays at 52: 50 finished,
  // the running one and the new one.
  f.enqueue("last");
  const auto views = f.queue.snapshot();
  ASSERT_EQ(views.size(), 52U);
  EXPECT_EQ(views.front().current_name, "last");  // newest first
  EXPECT_EQ(views.back().id, running);
  EXPECT_EQ(views[views.size() - 2].current_name, "1");  // "0" was the oldest finished
}

TEST(TransferQueue, RetryTakesOnlyFinishedJobsAndFinishedJobsAreReportedOnce) {
  QueueFixture f;
  const std::uint64_t id = f.enqueue();
  // The job still runs, so the refused retry must leave its entry in place for the steps below.
  EXPECT_EQ(f.queue.retry(id), std::nullopt);
  f.finish(0);
  ASSERT_EQ(f.queue.take_finished().size(), 1U);
  EXPECT_TRUE(f.queue.take_finished().empty());

  const auto again = f.queue.retry(id);
  ASSERT_TRUE(again.has_value());
  EXPECT_GT(*again, id);
  const auto views = f.queue.snapshot();
  // One view, not two: the retry replaced the finished entry.
  ASSERT_EQ(views.size(), 1U);
  EXPECT_EQ(views.front().status, transport::TransferStatus{status::Running{}});
  EXPECT_EQ(f.handles.size(), 2U);  // a second worker runs the same job
}

TEST(TransferQueue, AnswersAndCancelReachAWorkerWaitingOnItsQuestion) {
  QueueFixture f;
  const std::uint64_t replace_id = f.enqueue("replace");
  const std::uint64_t cancel_id = f.enqueue("cancel");
  // Both start at Skip, which neither thread should receive, so a question that returned nothing
  // new would show.
  ConflictAnswer got_replace = ConflictAnswer::Skip;
  ConflictAnswer got_cancel = ConflictAnswer::Skip;
  // The threads use elements of handles, so nothing may be enqueued until they are joined: growing
  // the vector could move them.
  std::thread replace([&] { got_replace = f.handles[0].ask_transfer_question("replace"); });
  std::thread cancel([&] { got_cancel = f.handles[1].ask_transfer_question("cancel"); });
  const auto asking = [&](std::uint64_t id) { return std::holds_alternative<status::Asking>(f.status_of(id)); };
  // Both workers must be asking first, so that the answer and the cancel meet a question that is
  // really waiting.
  ASSERT_TRUE(test_support::wait_until([&] { return asking(replace_id) && asking(cancel_id); },
                                       std::chrono::seconds(10), std::chrono::milliseconds(1)));

  f.queue.answer(replace_id, ConflictAnswer::Replace);
  // cancel stores no answer code; the worker gets Cancel from its token and the wake.
  f.queue.cancel(cancel_id);
  // The joins come before the reads of got_replace and got_cancel, which the threads write.
  replace.join();
  cancel.join();
  EXPECT_EQ(got_replace, ConflictAnswer::Replace);
  EXPECT_EQ(got_cancel, ConflictAnswer::Cancel);
  EXPECT_TRUE(f.handles[1].cancel().is_cancelled());
  EXPECT_FALSE(f.handles[0].cancel().is_cancelled());

  f.queue.answer(replace_id, ConflictAnswer::Cancel);  // code 4 cancels too
  EXPECT_TRUE(f.handles[0].cancel().is_cancelled());
  f.queue.answer(999, ConflictAnswer::Replace);  // unknown ids change nothing
}

TEST(TransferQueue, ProgressIsCoalescedUntilTheRefreshIsDue) {
  QueueFixture f;
  f.enqueue();
  // Enqueue wakes the UI itself, so the count is taken after it and only wakes by progress are
  // measured.
  const int after_enqueue = f.wakes;
  const base::Instant start = base::clock_now(base::clock_new(f.time));
  // The first report wakes at once and arms the deadline at 150 ms.
  f.handles[0].report_transfer_progress(0, 10);
  EXPECT_EQ(f.wakes, after_enqueue + 1);
  EXPECT_EQ(f.queue.next_refresh_deadline(), start + base::Duration::from_millis(150));

  f.time->advance(base::Duration::from_millis(10));
  f.handles[0].report_transfer_progress(0, 20);
  f.handles[0].report_transfer_progress(0, 30);
  EXPECT_EQ(f.wakes, after_enqueue + 1);  // the UI already holds the deadline
  // refresh_due goes by the time passed in; the fake clock itself still stands at 10 ms.
  EXPECT_FALSE(f.queue.refresh_due(start + base::Duration::from_millis(149)));
  EXPECT_TRUE(f.queue.refresh_due(start + base::Duration::from_millis(150)));
  EXPECT_EQ(f.queue.snapshot().front().bytes_done, 30U);

  // A steady transfer is served by the deadlines alone; a quiet one lets the deadline go.
  f.time->advance(base::Duration::from_millis(200));
  // The clock is at 210 ms, but the refresh at 150 ms left the entry armed, so this report only
  // marks news. The deadline is 150 + 150 = 300 ms.
  f.handles[0].report_transfer_progress(0, 40);
  EXPECT_EQ(f.wakes, after_enqueue + 1);
  EXPECT_EQ(f.queue.next_refresh_deadline(), start + base::Duration::from_millis(300));
  EXPECT_TRUE(f.queue.refresh_due(start + base::Duration::from_millis(300)));
  // Nothing was reported since 300 ms, so this call disarms the entry, answers false and leaves no
  // deadline.
  EXPECT_FALSE(f.queue.refresh_due(start + base::Duration::from_millis(450)));
  EXPECT_EQ(f.queue.next_refresh_deadline(), std::nullopt);
  f.time->advance(base::Duration::from_millis(400));
  // With the entry disarmed, the report at 610 ms has to wake the UI itself, the second wake after
  // the enqueue.
  f.handles[0].report_transfer_progress(0, 50);
  EXPECT_EQ(f.wakes, after_enqueue + 2);
}

// The rate follows the last few seconds of reports: none at first, the recent pace once there
// is one (an earlier burst forgotten), and it falls while nothing moves.
TEST(TransferQueue, TheRateFollowsTheLastFewSeconds) {
  QueueFixture f;
  f.enqueue();
  const auto rate = [&] { return f.queue.snapshot().front().byte_rate; };
  const auto step = [&](std::uint64_t millis, std::uint64_t bytes) {
    f.time->advance(base::Duration::from_millis(millis));
    f.handles[0].report_transfer_progress(0, bytes);
  };
  EXPECT_EQ(rate(), std::nullopt);
  step(0, 0);
  step(500, 5'000'000);  // a burst, half a second in
  EXPECT_EQ(rate(), std::nullopt) << "too soon for a rate";
  // Ten reports, one second and 1000 bytes apart. Averaged over the whole 10.5 s the rate would be
  // about 477,000 bytes a second, so 1000 shows that the burst no longer counts.
  for (int i = 0; i < 10; ++i) step(1000, 5'000'000 + 1000 * static_cast<std::uint64_t>(i + 1));
  EXPECT_EQ(rate(), 1000U);
  // No report follows; the rate changes because snapshot works it out for the current time.
  f.time->advance(base::Duration::from_millis(5000));
  EXPECT_EQ(rate(), std::nullopt) << "nothing moved for a while";
}

TEST(TransferQueue, AJobWhoseWorkerCannotStartFailsAtOnce) {
  QueueFixture f;
  f.refuse_start = true;
  const std::uint64_t id = f.enqueue();
  // Enqueue still answers an id, and the entry stays as a finished one that the UI can show.
  EXPECT_EQ(f.status_of(id), transport::TransferStatus{status::Failed{"could not start"}});
  EXPECT_TRUE(f.queue.snapshot().front().finished_at.has_value());
}

TEST(TransferQueue, ClearingFinishedEntriesRemovesTheirTemporaryCopiesOnly) {
  QueueFixture f;
  test_support::TempDir dir;
  const std::string copy = dir.write("copy.png", "x").string();
  const std::string own = dir.write("own.png", "y").string();
  // One upload with both kinds of item: the first is marked temporary, the second is the user's
  // own file.
  f.queue.enqueue(f.server, transfer_jobs::UploadItems{{{copy, "copy.png", 1, true}, {own, "own.png", 1, false}}, "/srv"});
  const std::uint64_t running = f.enqueue("running");
  // Worker 0 is the upload; the second job stays unfinished, so clearing must keep it.
  f.finish(0);
  f.queue.clear_finished();
  struct stat info{};
  // A failing stat shows that the copy is gone, while the file next to it must still be found.
  EXPECT_NE(::stat(copy.c_str(), &info), 0);
  EXPECT_EQ(::stat(own.c_str(), &info), 0);
  ASSERT_EQ(f.queue.snapshot().size(), 1U);
  EXPECT_EQ(f.queue.snapshot().front().id, running);
}

}  // namespace
}  // namespace vexa::app
