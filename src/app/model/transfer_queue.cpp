// The transfer queue: entries behind the shared list's lock, workers started per job, the
// finished-entry trim and the refresh marks of throttled progress.
#include "app/model/transfer_queue.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "transport/answer_slot.h"

namespace vexa::app {

namespace {

using transport::TransferEntry;
using transport::is_final;

// The shortest time between two refreshes for one entry's progress; refresh_due and
// next_refresh_deadline must use the same value.
constexpr base::Duration kRefreshInterval = base::Duration::from_millis(150);

// Call with the list's lock held, as a worker may be writing the entry. The byte rate depends on
// now, so it can change between two views of an untouched entry.
TransferView view_of(const TransferEntry& e, base::Instant now) {
  return TransferView{e.job_id,
                      e.server_id,
                      e.category,
                      e.status,
                      e.server_label,
                      e.current_name,
                      e.item_count,
                      e.folders,
                      e.sent_paths,
                      e.deleting_name,
                      e.destination_label,
                      e.total_bytes,
                      e.total_items,
                      e.done_items,
                      e.skipped_items,
                      e.bytes_done,
                      transport::recent_byte_rate(e, now),
                      e.queued_at,
                      e.queued_local_time,
                      e.finished_at,
                      e.conflict};
}

// The copies an upload made for itself go with its entry; a failed removal is left alone.
void delete_temporary_files(const TransferEntry& e) {
  const auto remove_items = [](const std::vector<transport::LocalItem>& items) {
    for (const auto& item : items) {
      if (item.temporary) ::unlink(item.path.c_str());
    }
  };
  if (const auto* upload = std::get_if<transport::transfer_jobs::UploadItems>(&e.job)) remove_items(upload->items);
  if (const auto* send = std::get_if<transport::transfer_jobs::Send>(&e.job)) remove_items(send->items);
}

// The pointer goes into the vector, so it holds only while the lock is held: an enqueue or a
// removal moves the entries.
TransferEntry* find(std::vector<TransferEntry>& entries, std::uint64_t id) {
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const TransferEntry& e) { return e.job_id == id; });
  return it == entries.end() ? nullptr : &*it;
}

// Removes the entries the predicate picks, keeping the order of the rest; answers the removed.
template <class Pick>
std::vector<TransferEntry> remove_entries(std::vector<TransferEntry>& entries, Pick pick) {
  std::vector<TransferEntry> removed;
  std::vector<TransferEntry> kept;
  // The predicate runs once per entry, oldest first. The trim in enqueue relies on this, since its
  // predicate counts down.
  for (auto& e : entries) (pick(e) ? removed : kept).push_back(std::move(e));
  entries = std::move(kept);
  return removed;
}

}  // namespace

TransferQueue::TransferQueue(std::shared_ptr<const transport::LocalFileOperations> local_files,
                             std::function<void()> wake, base::Clock clock, TransferWorkerStarter start)
    : local_files_(std::move(local_files)), wake_(std::move(wake)), clock_(std::move(clock)), start_(std::move(start)) {}

std::uint64_t TransferQueue::enqueue(std::shared_ptr<const transport::TransferServer> server,
                                     transport::TransferJob job) {
  return enqueue(std::move(server), std::move(job), start_);
}

std::uint64_t TransferQueue::enqueue(std::shared_ptr<const transport::TransferServer> server,
                                     transport::TransferJob job, const TransferWorkerStarter& start) {
  // Ids rise from 1 and are taken before the lock, so enqueue calls must not run at the same time.
  const std::uint64_t id = next_id_++;
  TransferEntry entry = transport::new_transfer_entry(id, server, job, clock_);
  // Built before the entry moves into the list, because it takes the entry's cancel token and
  // answer slot; through these cancel and answer reach the worker.
  transport::TransferJobHandle handle(wake_, id, shared_, entry.cancel, entry.answer, clock_);
  std::vector<TransferEntry> trimmed;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->entries.push_back(std::move(entry));
    const auto finished = static_cast<std::size_t>(std::count_if(
        shared_->entries.begin(), shared_->entries.end(), [](const TransferEntry& e) { return is_final(e.status); }));
    // With 51 finished entries and a limit of 50 the excess is 1. The new entry has just been
    // added and is not counted unless its status is final.
    std::size_t excess = finished > kFinishedKept ? finished - kFinishedKept : 0;
    trimmed = remove_entries(shared_->entries, [&](const TransferEntry& e) {
      // Entries are appended, so the countdown drops the oldest finished ones first and passes
      // over running ones at any age.
      if (excess == 0 || !is_final(e.status)) return false;
      --excess;
      return true;
    });
  }
  // Files are removed after the lock is released, so neither workers nor the UI wait on the disk.
  for (const auto& e : trimmed) delete_temporary_files(e);
  // The entry is in the list before the worker starts, so the worker finds it from its first
  // report. A refusal keeps the entry as Failed, looked up again by id because the lock was
  // released in between.
  if (!start(std::move(server), std::move(handle), std::move(job), local_files_)) {
    std::lock_guard lock(shared_->mutex);
    if (auto* e = find(shared_->entries, id)) {
      e->status = transport::transfer_status::Failed{"could not start"};
      e->finished_at = base::clock_now(clock_);
    }
  }
  // Called without the lock, so the wake sink may read the queue.
  wake_();
  return id;
}

std::vector<TransferView> TransferQueue::snapshot() const {
  const base::Instant now = base::clock_now(clock_);
  std::lock_guard lock(shared_->mutex);
  std::vector<TransferView> views;
  views.reserve(shared_->entries.size());
  for (auto it = shared_->entries.rbegin(); it != shared_->entries.rend(); ++it)
    views.push_back(view_of(*it, now));
  return views;
}

std::vector<TransferView> TransferQueue::take_finished() {
  std::lock_guard lock(shared_->mutex);
  std::vector<TransferView> views;
  for (auto& e : shared_->entries) {
    // The test for a final status comes first: a running entry is never marked as reported and is
    // still returned once it finishes.
    if (is_final(e.status) && !std::exchange(e.finish_reported, true))
      views.push_back(view_of(e, base::clock_now(clock_)));
  }
  return views;
}

void TransferQueue::answer(std::uint64_t id, transport::ConflictAnswer code) {
  // Done before the lock below is taken, since cancel takes the same lock itself.
  if (code == transport::ConflictAnswer::Cancel) cancel(id);
  std::shared_ptr<transport::AnswerSlot> slot;
  {
    std::lock_guard lock(shared_->mutex);
    // The copied pointer keeps the slot alive if the entry is removed before the code is stored.
    if (auto* e = find(shared_->entries, id)) slot = e->answer;
  }
  if (slot) slot->store(code);
}

void TransferQueue::cancel(std::uint64_t id) {
  std::shared_ptr<transport::AnswerSlot> slot;
  std::optional<ssh_client::CancelToken> token;
  {
    std::lock_guard lock(shared_->mutex);
    if (auto* e = find(shared_->entries, id)) {
      slot = e->answer;
      token = e->cancel;
    }
  }
  // No token means the id was not in the list. Otherwise the token is cancelled before the wake,
  // so that a worker roused from its question finds the cancellation already set.
  if (!token) return;
  token->cancel();
  slot->wake();
}

void TransferQueue::cancel_server(std::uint64_t server_id) {
  cancel_where([server_id](const transport::TransferEntry& e) { return e.server_id == server_id; });
}

void TransferQueue::cancel_all() {
  cancel_where([](const transport::TransferEntry&) { return true; });
}

// Ids are gathered first because cancel locks the list for each one; an entry removed in between
// is then an unknown id and is skipped. The predicate runs under the lock and must not call the
// queue.
void TransferQueue::cancel_where(const std::function<bool(const transport::TransferEntry&)>& chosen) {
  std::vector<std::uint64_t> ids;
  {
    std::lock_guard lock(shared_->mutex);
    for (const auto& e : shared_->entries) {
      if (chosen(e)) ids.push_back(e.job_id);
    }
  }
  for (const std::uint64_t id : ids) cancel(id);
}

std::optional<std::uint64_t> TransferQueue::retry(std::uint64_t id) {
  std::vector<TransferEntry> removed;
  {
    std::lock_guard lock(shared_->mutex);
    // An unfinished job is not picked, so it stays in the list and retry answers none.
    removed = remove_entries(shared_->entries,
                             [&](const TransferEntry& e) { return e.job_id == id && is_final(e.status); });
  }
  if (removed.empty()) return std::nullopt;
  // The job moves on with its temporary files.
  return enqueue(std::move(removed.front().server), std::move(removed.front().job));
}

void TransferQueue::clear_finished() {
  std::vector<TransferEntry> removed;
  {
    std::lock_guard lock(shared_->mutex);
    removed = remove_entries(shared_->entries, [](const TransferEntry& e) { return is_final(e.status); });
  }
  for (const auto& e : removed) delete_temporary_files(e);
  wake_();
}

// Each armed entry whose interval has passed either has news, which restarts its interval, or has
// none, which disarms it. Only news makes the answer true.
bool TransferQueue::refresh_due(base::Instant now) {
  std::lock_guard lock(shared_->mutex);
  bool cleared = false;
  for (auto& e : shared_->entries) {
    // An entry last woken at 0 ms is passed over at 149 ms and handled at 150 ms.
    if (!e.refresh_armed || (e.last_wake && now - *e.last_wake < kRefreshInterval)) continue;
    if (!e.wake_pending) {
      // Nothing came since the last refresh: the next report wakes the UI itself.
      e.refresh_armed = false;
      continue;
    }
    e.wake_pending = false;
    // The next interval counts from now, not from the missed deadline, so a late call does not
    // bring a burst of refreshes.
    e.last_wake = now;
    cleared = true;
  }
  return cleared;
}

std::optional<base::Instant> TransferQueue::next_refresh_deadline() const {
  std::lock_guard lock(shared_->mutex);
  std::optional<base::Instant> earliest;
  for (const auto& e : shared_->entries) {
    // A disarmed entry gives no deadline, so a quiet list answers none and needs no timer.
    if (!e.refresh_armed || !e.last_wake) continue;
    const base::Instant due = *e.last_wake + kRefreshInterval;
    if (!earliest || due < *earliest) earliest = due;
  }
  return earliest;
}

}  // namespace vexa::app
