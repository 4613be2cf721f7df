// Transfer entries, the worker's operations on them and the progress throttle.
#include "transport/transfer_entry.h"

#include <algorithm>

#include "base/overloaded.h"
#include "ssh_client/remote_files_error.h"
#include "transport/answer_slot.h"

namespace vexa::transport {

namespace {

// Builds transfer entries, computes their byte rate and carries out the worker's changes to them.
// A worker's handle finds its entry by job id under the list's lock, edits it, then releases the
// lock before the waker runs. Counts, names, questions and outcomes go through change, which wakes
// after each edit. Byte and delete progress go through change_throttled, which weighs last_wake,
// refresh_armed and this interval to decide between a stamped wake, a bare wake and none.
constexpr base::Duration kWakeInterval = base::Duration::from_millis(150);

// The pointer refers into the list's vector, so it holds only while the caller keeps the list's
// mutex; each operation looks the entry up anew.
TransferEntry* find_entry(TransferList& list, std::uint64_t job_id) {
  const auto it = std::find_if(list.entries.begin(), list.entries.end(),
                               [&](const TransferEntry& e) { return e.job_id == job_id; });
  return it == list.entries.end() ? nullptr : &*it;
}

// "bare" comes back whole and "/srv/folder/" gives an empty name. The view points into the
// argument, so a caller that keeps the name must copy it.
std::string_view name_after_last_slash(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool is_final(const TransferStatus& status) {
  return std::holds_alternative<transfer_status::Done>(status) ||
         std::holds_alternative<transfer_status::Failed>(status) ||
         std::holds_alternative<transfer_status::Canceled>(status);
}

// Entries

TransferEntry new_transfer_entry(std::uint64_t job_id, std::shared_ptr<const TransferServer> server,
                                 TransferJob job, const base::Clock& clock) {
  TransferEntry entry;
  entry.status = transfer_status::Running{};
  entry.server_label = server->label;
  entry.current_name = first_item_name(job);
  entry.folders = affected_folders(job);
  if (const auto* download = std::get_if<transfer_jobs::Download>(&job)) {
    entry.destination_label = download->destination_label;
  }
  entry.queued_at = base::clock_now(clock);
  entry.job_id = job_id;
  entry.server_id = server->server_id;
  entry.item_count = job_item_count(job);
  entry.queued_local_time = base::clock_local_now(clock);
  entry.category = job_category(job);
  // The server and job are moved only now, since the fields above are read from them and download
  // points into job.
  entry.server = std::move(server);
  entry.job = std::move(job);
  entry.answer = std::make_shared<AnswerSlot>();
  return entry;
}

// The base is the newest sample at least kRateWindow old, or else the oldest one. With 0 bytes at
// 0 s, 4000 at 2 s, 9000 at 6 s and now at 7 s, the base is the 2 s sample: 5000 bytes over 5 s
// give 1000 a second. The search is needed here too, because time passes after the last report
// trimmed the samples.
std::optional<std::uint64_t> recent_byte_rate(const TransferEntry& entry, base::Instant now) {
  const auto& samples = entry.recent_bytes;
  if (samples.empty()) return std::nullopt;
  auto base = samples.begin();
  while (std::next(base) != samples.end() && std::next(base)->at + kRateWindow <= now) ++base;
  const base::Duration span = now - base->at;
  // The minimum keeps the unsigned subtraction from wrapping when the count has gone back; that
  // case gives 0 and so no rate.
  const std::uint64_t moved = samples.back().bytes - std::min(base->bytes, samples.back().bytes);
  if (span < kRateFirstSpan || moved == 0) return std::nullopt;
  return static_cast<std::uint64_t>(static_cast<double>(moved) / span.as_secs_f64());
}

// TransferJobHandle

template <class F>
void TransferJobHandle::change(F&& f) {
  {
    // The inner block ends the lock before the touch, which takes the same non-recursive mutex.
    std::lock_guard lock(shared_->mutex);
    if (auto* entry = find_entry(*shared_, job_id_)) f(*entry);
  }
  touch_remote_files_entry();
}

template <class F>
void TransferJobHandle::change_throttled(F&& f) {
  const base::Instant now = base::clock_now(clock_);
  bool touch = false;
  bool wake = false;
  {
    std::lock_guard lock(shared_->mutex);
    auto* entry = find_entry(*shared_, job_id_);
    // Returning here leaves the flags as they were, so neither a missing entry nor an unchanged
    // one wakes the UI.
    if (entry == nullptr || !f(*entry)) return;
    if (entry->refresh_armed) {
      // The UI comes at its refresh deadline anyway.
      entry->wake_pending = true;
    } else if (!entry->last_wake || now - *entry->last_wake >= kWakeInterval) {
      entry->wake_pending = false;
      touch = true;
    } else {
      // The page owes a refresh; one wake tells the UI its deadline.
      entry->wake_pending = true;
      // last_wake stays unstamped, so the deadline still counts from the earlier refresh: a report
      // 10 ms after it leaves 140 ms to wait.
      wake = true;
    }
    // Once set, this holds later reports to marking wake_pending until the flag is cleared outside
    // these methods.
    entry->refresh_armed = true;
  }
  if (touch) {
    touch_remote_files_entry();
  } else if (wake) {
    waker_();
  }
}

void TransferJobHandle::touch_remote_files_entry() {
  const base::Instant now = base::clock_now(clock_);
  {
    std::lock_guard lock(shared_->mutex);
    if (auto* entry = find_entry(*shared_, job_id_)) {
      entry->last_wake = now;
      entry->wake_pending = false;
    }
  }
  waker_();
}

std::uint64_t TransferJobHandle::bytes_done() const {
  std::lock_guard lock(shared_->mutex);
  const auto* entry = find_entry(*shared_, job_id_);
  return entry == nullptr ? 0 : entry->bytes_done;
}

void TransferJobHandle::set_total_items(std::uint64_t count) {
  change([&](TransferEntry& e) { e.total_items = count; });
}

void TransferJobHandle::set_totals(std::uint64_t count, std::optional<std::uint64_t> bytes) {
  change([&](TransferEntry& e) {
    e.total_items = count;
    e.total_bytes = bytes;
  });
}

void TransferJobHandle::set_send_plan(std::uint64_t count, std::uint64_t bytes, std::string destination) {
  change([&](TransferEntry& e) {
    e.total_items = count;
    e.total_bytes = bytes;
    // Replaces the folders taken from the job, which are empty for a send without a destination.
    e.folders = {std::move(destination)};
  });
}

void TransferJobHandle::set_current_name(std::string_view path) {
  change([&](TransferEntry& e) { e.current_name = std::string(name_after_last_slash(path)); });
}

void TransferJobHandle::add_bytes(std::uint64_t bytes) {
  change([&](TransferEntry& e) { e.bytes_done += bytes; });
}

void TransferJobHandle::count_item_done() {
  change([&](TransferEntry& e) { ++e.done_items; });
}

void TransferJobHandle::count_item_skipped() {
  std::lock_guard lock(shared_->mutex);
  if (auto* entry = find_entry(*shared_, job_id_)) {
    // Skipped items count as done too, so done_items can still reach total_items.
    ++entry->done_items;
    ++entry->skipped_items;
  }
}

void TransferJobHandle::count_skipped_bytes(std::uint64_t size) { add_bytes(size); }

void TransferJobHandle::record_uploaded_file(std::uint64_t bytes_before, std::uint64_t size,
                                             std::string_view display_path, bool first_already_recorded) {
  change([&](TransferEntry& e) {
    ++e.done_items;
    // Set rather than added, because progress reports may already have counted part of this file:
    // 300 before and a size of 200 give 500 either way.
    e.bytes_done = bytes_before + size;
    if (!first_already_recorded) e.first_result_path = std::string(display_path);
  });
}

void TransferJobHandle::record_downloaded_item(std::uint64_t bytes_before, std::uint64_t size) {
  change([&](TransferEntry& e) {
    ++e.done_items;
    e.bytes_done = bytes_before + size;
  });
}

void TransferJobHandle::record_sent_file(std::uint64_t bytes_before, std::uint64_t size, std::string_view remote_path) {
  change([&](TransferEntry& e) {
    ++e.done_items;
    e.bytes_done = bytes_before + size;
    // "/C:/Users/me/a.txt" is kept as "C:\Users\me\a.txt", while "/tmp/b.txt" stays as it is.
    e.sent_paths.push_back(ssh_client::slash_path_to_windows(remote_path, false));
  });
}

void TransferJobHandle::clear_deleting_name() {
  change([](TransferEntry& e) { e.deleting_name.reset(); });
}

void TransferJobHandle::report_transfer_progress(std::uint64_t bytes_before, std::uint64_t moved) {
  const base::Instant now = base::clock_now(clock_);
  change_throttled([&](TransferEntry& e) {
    const std::uint64_t done = bytes_before + moved;
    // A repeated count adds no sample, so during a stall the rate falls as the time since the base
    // grows.
    if (e.bytes_done == done) return false;
    e.bytes_done = done;
    e.recent_bytes.push_back({now, e.bytes_done});
    // The newest report at or before the window's start stays as its base.
    while (e.recent_bytes.size() > 1 && e.recent_bytes[1].at + kRateWindow <= now)
      e.recent_bytes.pop_front();
    return true;
  });
}

void TransferJobHandle::report_delete_progress(std::string_view label) {
  change_throttled([&](TransferEntry& e) {
    ++e.done_items;
    e.deleting_name = std::string(label);
    // Each call counts an item, so there is always a change to show; throttling holds back wakes,
    // never counts.
    return true;
  });
}

void TransferJobHandle::finish_transfer(const TransferOutcome& outcome, base::Instant at) {
  change([&](TransferEntry& e) {
    e.status = std::visit(base::Overloaded{
                              [](const transfer_outcomes::Done&) -> TransferStatus { return transfer_status::Done{}; },
                              [](const transfer_outcomes::Canceled&) -> TransferStatus {
                                return transfer_status::Canceled{};
                              },
                              [](const transfer_outcomes::Failed& f) -> TransferStatus {
                                return transfer_status::Failed{f.text};
                              },
                          },
                          outcome);
    e.finished_at = at;
  });
}

ConflictAnswer TransferJobHandle::ask_transfer_question(std::string_view subject,
                                                        ConflictFacts facts) {
  change([&](TransferEntry& e) {
    e.status = transfer_status::Asking{std::string(subject)};
    e.conflict = std::move(facts);
  });
  // Blocks without the list's lock, so other threads can read the question and store the answer. A
  // cancelled job gets Cancel, even if another answer was stored.
  const ConflictAnswer answer = answer_->take(cancel_);
  change([](TransferEntry& e) {
    // The entry runs again even after Cancel; the final status comes from finish_transfer.
    e.status = transfer_status::Running{};
    e.conflict.reset();
  });
  return answer;
}

}  // namespace vexa::transport
