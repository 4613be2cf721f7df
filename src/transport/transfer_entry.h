// The shared state of transfer jobs: one TransferEntry per job in the list the queue and the
// workers share, the handle through which a job's worker writes its progress, questions and
// outcome, and the 150 ms throttle on progress wake-ups.
//
// The list's lock is held only for a scan and a field change: never while the waker runs, never
// while a worker waits for an answer, never together with the answer slot's lock.
#pragma once

#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "ssh_client/cancel_token.h"
#include "transport/conflict_answer.h"
#include "transport/transfer_job.h"

namespace vexa::transport {

namespace transfer_status {
struct Running {
  friend bool operator==(const Running&, const Running&) = default;
};
struct Asking {
  std::string subject;  // the conflicting item's name
  friend bool operator==(const Asking&, const Asking&) = default;
};
struct Done {
  friend bool operator==(const Done&, const Done&) = default;
};
struct Failed {
  std::string text;
  friend bool operator==(const Failed&, const Failed&) = default;
};
struct Canceled {
  friend bool operator==(const Canceled&, const Canceled&) = default;
};
}  // namespace transfer_status

// Tags 0 to 4; done, failed and canceled are final.
using TransferStatus = std::variant<transfer_status::Running, transfer_status::Asking, transfer_status::Done,
                                    transfer_status::Failed, transfer_status::Canceled>;
[[nodiscard]] bool is_final(const TransferStatus& status);

// How a job ended.
namespace transfer_outcomes {
struct Done {
  friend bool operator==(const Done&, const Done&) = default;
};
struct Canceled {
  friend bool operator==(const Canceled&, const Canceled&) = default;
};
struct Failed {
  std::string text;
  friend bool operator==(const Failed&, const Failed&) = default;
};
}  // namespace transfer_outcomes
using TransferOutcome = std::variant<transfer_outcomes::Done, transfer_outcomes::Canceled, transfer_outcomes::Failed>;

// What a name conflict's question shows of each of the two files: the one at the destination
// and the one coming; either may be unknown.
struct FileFacts {
  std::optional<std::uint64_t> size;
  std::optional<std::chrono::sys_seconds> modified;
  friend bool operator==(const FileFacts&, const FileFacts&) = default;
};
struct ConflictFacts {
  FileFacts existing;
  FileFacts incoming;
  friend bool operator==(const ConflictFacts&, const ConflictFacts&) = default;
};

// Where a job's worker waits for the user's answer (transport/answer_slot.h).
class AnswerSlot;

// The bytes done at a progress report, for the rate.
struct ByteSample {
  base::Instant at;
  std::uint64_t bytes = 0;
};

// The rate is taken over about this long, and shown once the reports span the shorter time.
inline constexpr base::Duration kRateWindow = base::Duration::from_millis(5000);
inline constexpr base::Duration kRateFirstSpan = base::Duration::from_millis(1000);

struct TransferEntry {
  // What the transfers page copies into its rows.
  std::optional<std::uint64_t> total_bytes;
  TransferStatus status;
  std::string server_label;
  std::string current_name;
  std::vector<std::string> folders;
  std::vector<std::string> sent_paths;
  std::optional<std::string> first_result_path;
  std::optional<std::string> deleting_name;
  std::optional<std::string> destination_label;
  // The two files of the question that waits.
  std::optional<ConflictFacts> conflict;
  base::Instant queued_at;
  std::optional<base::Instant> finished_at;
  std::uint64_t job_id = 0;
  std::uint64_t server_id = 0;
  std::uint64_t item_count = 0;
  std::uint64_t total_items = 0;
  std::uint64_t done_items = 0;
  std::uint64_t skipped_items = 0;
  std::uint64_t bytes_done = 0;
  // The progress reports of the last kRateWindow, with the one before them.
  std::deque<ByteSample> recent_bytes;
  base::LocalDateTime queued_local_time;
  std::uint8_t category = 0;
  // What serves the worker and the queue.
  std::shared_ptr<const TransferServer> server;
  std::optional<base::Instant> last_wake;
  TransferJob job;
  ssh_client::CancelToken cancel;
  std::shared_ptr<AnswerSlot> answer;
  bool wake_pending = false;
  // The UI knows to look at last_wake + the refresh interval: reports meanwhile need not wake it.
  bool refresh_armed = false;
  bool finish_reported = false;  // the queue has handed the finished entry to the UI
};

// Bytes a second from the entry's recent reports up to now (so a stall slows it); none until
// they span kRateFirstSpan, nor while nothing moves.
[[nodiscard]] std::optional<std::uint64_t> recent_byte_rate(const TransferEntry& entry, base::Instant now);

// The list the queue and every job's worker share, in the order the jobs were accepted.
struct TransferList {
  std::mutex mutex;
  std::vector<TransferEntry> entries;
};
using RemoteFilesShared = std::shared_ptr<TransferList>;

// A new entry in the running state, as the queue accepts the job.
[[nodiscard]] TransferEntry new_transfer_entry(std::uint64_t job_id, std::shared_ptr<const TransferServer> server,
                                               TransferJob job, const base::Clock& clock);

// What a job's worker holds. Every operation finds the job's entry, changes it under the list's
// lock and, unless said otherwise, touches it afterwards (stamps the wake and calls the waker).
// A missing entry (the queue dropped it) makes the change a no-op; the touch still wakes.
class TransferJobHandle {
 public:
  TransferJobHandle(std::function<void()> waker, std::uint64_t job_id, RemoteFilesShared shared,
                    ssh_client::CancelToken cancel, std::shared_ptr<AnswerSlot> answer, base::Clock clock)
      : waker_(std::move(waker)), job_id_(job_id), shared_(std::move(shared)), cancel_(std::move(cancel)),
        answer_(std::move(answer)), clock_(std::move(clock)) {}

  [[nodiscard]] std::uint64_t job_id() const { return job_id_; }
  [[nodiscard]] const ssh_client::CancelToken& cancel() const { return cancel_; }
  [[nodiscard]] const base::Clock& clock() const { return clock_; }

  // The entry's bytes done, 0 without an entry; no touch.
  [[nodiscard]] std::uint64_t bytes_done() const;
  void set_total_items(std::uint64_t count);
  // No bytes: the total is not known (a size the server did not give).
  void set_totals(std::uint64_t count, std::optional<std::uint64_t> bytes);
  void set_send_plan(std::uint64_t count, std::uint64_t bytes, std::string destination);
  // The name after the path's last "/".
  void set_current_name(std::string_view path);
  void add_bytes(std::uint64_t bytes);
  void count_item_done();
  // One more done and skipped item; no touch (the caller touches next).
  void count_item_skipped();
  void count_skipped_bytes(std::uint64_t size);
  void record_uploaded_file(std::uint64_t bytes_before, std::uint64_t size, std::string_view display_path,
                            bool first_already_recorded);
  void record_downloaded_item(std::uint64_t bytes_before, std::uint64_t size);
  // The path as it is typed into a terminal: a slash-form drive path in its drive form.
  void record_sent_file(std::uint64_t bytes_before, std::uint64_t size, std::string_view remote_path);
  void clear_deleting_name();
  // Throttled: the page is woken at most once per 150 ms for progress.
  void report_transfer_progress(std::uint64_t bytes_before, std::uint64_t moved);
  void report_delete_progress(std::string_view label);
  void finish_transfer(const TransferOutcome& outcome, base::Instant at);
  // Shows the question with the two files, waits for the user's answer (cancel when the job is
  // cancelled).
  [[nodiscard]] ConflictAnswer ask_transfer_question(std::string_view subject, ConflictFacts facts = {});
  void touch_remote_files_entry();

 private:
  template <class F>
  void change(F&& f);
  // f says whether it changed the entry: a report that did not owes the page nothing.
  template <class F>
  void change_throttled(F&& f);

  std::function<void()> waker_;
  std::uint64_t job_id_;
  RemoteFilesShared shared_;
  ssh_client::CancelToken cancel_;
  std::shared_ptr<AnswerSlot> answer_;
  base::Clock clock_;
};

}  // namespace vexa::transport
