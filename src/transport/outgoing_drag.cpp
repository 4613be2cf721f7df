// The outgoing drag's worker: one session, the dragged items planned as a download into the
// staging folder, every file fetched through a partial file.
#include "transport/outgoing_drag.h"

#include <unistd.h>

#include "base/runtime_thread.h"
#include "ssh_client/libssh_handles.h"
#include "ssh_client/remote_files_error.h"
#include "transport/remote_files_loop.h"
#include "transport/remote_files_session.h"
#include "transport/remote_files_text.h"

namespace vexa::transport {

namespace {

// Fetches the dragged remote items into the staging folder on a background thread and hands the
// same answer to later callers. The first fetch queues its callback and starts the work, either
// through the queue, which comes back through start, or directly with start_worker. The worker
// opens one session, downloads everything and ends in finish, which stores the result and calls
// the waiting callbacks. One mutex guards the result, the waiting list, the started flag and the
// queue entry's cancel token; callbacks run after it is released.
std::string failure_text(const TransferFailure& failure) {
  if (const auto* text = std::get_if<std::string>(&failure)) return *text;
  return transfer_error_text(std::get<RemoteFilesError>(failure));
}

std::string local_child(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Stops at the first failure and returns its text. Files finished before that stay in the staging
// folder, while the partial file of the failing one is unlinked.
OutgoingFiles download_all(RemoteFilesSession& session, const std::vector<ssh_client::RemoteEntry>& entries,
                           const std::string& staging, const LocalFileOperations& local,
                           const ssh_client::CancelToken& cancel, std::optional<TransferJobHandle>& handle) {
  // Names from the server become local path components only once the listing has checked them.
  for (const auto& entry : entries) {
    if (auto checked = ssh_client::check_remote_name(entry.name); !checked) return std::unexpected(transfer_error_text(checked.error()));
  }
  auto plan = plan_download(session, entries, cancel, staging, local);
  if (!plan) return std::unexpected(failure_text(plan.error()));
  if (handle) handle->set_totals(plan->size(), planned_bytes(*plan));
  for (const auto& item : *plan) {
    auto partial = local.create_partial_file(item.local_folder);
    if (!partial) return std::unexpected(partial.error());
    // Bytes the job had counted before this file. The progress callback reports on top of them,
    // and the finished item is recorded with the last count seen, not with the listed size, which
    // may be unknown.
    const std::uint64_t before = handle ? handle->bytes_done() : 0;
    std::uint64_t moved = 0;
    auto fetched = session.download_file(item.remote_path, *partial, cancel, [&](std::uint64_t done) {
      moved = done;
      if (handle) handle->report_transfer_progress(before, done);
    });
    if (fetched) {
      if (auto finished = local.finish_partial_file(item.local_folder, item.name, *partial, false); !finished) {
        ::unlink(partial->c_str());
        return std::unexpected(finished.error());
      }
      if (handle) handle->record_downloaded_item(before, moved);
      continue;
    }
    ::unlink(partial->c_str());
    return std::unexpected(transfer_error_text(fetched.error()));
  }
  std::vector<std::string> paths;
  // The answer names the dragged items, not each planned file: a folder A holding two files plus
  // f.txt gives three plan items but two paths.
  for (const auto& entry : entries) paths.push_back(local_child(staging, entry.name));
  return paths;
}

}  // namespace

std::shared_ptr<OutgoingDrag> OutgoingDrag::create(std::shared_ptr<const TransferServer> server,
                                                   std::vector<ssh_client::RemoteEntry> entries,
                                                   std::shared_ptr<const base::TempFolderGuard> staging,
                                                   std::shared_ptr<const LocalFileOperations> local_files,
                                                   Enqueue enqueue) {
  std::shared_ptr<OutgoingDrag> drag(new OutgoingDrag());
  drag->server_ = std::move(server);
  drag->entries_ = std::move(entries);
  drag->staging_ = std::move(staging);
  drag->local_files_ = std::move(local_files);
  drag->enqueue_ = std::move(enqueue);
  return drag;
}

transfer_jobs::Download OutgoingDrag::download_job() const {
  const std::string folder = staging_->path().string();
  return {entries_, folder, folder};
}

void OutgoingDrag::fetch(std::function<void(const OutgoingFiles&)> done) {
  // The stored answer is copied out under the lock and handed over after it, so a callback may
  // call fetch or cancel without locking the mutex twice.
  std::optional<OutgoingFiles> ready;
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    if (result_) {
      ready = result_;
    } else {
      waiting_.push_back(std::move(done));
      // The first waiting caller gets true here and starts the work; a second one finds started_
      // set and just waits in the list.
      start = !std::exchange(started_, true);
    }
  }
  if (ready) {
    done(*ready);
    return;
  }
  if (!start) return;
  if (enqueue_) {
    enqueue_(shared_from_this());
  } else {
    // Its failure reaches the callers as the fetch's answer.
    static_cast<void>(start_worker(std::nullopt));
  }
}

void OutgoingDrag::cancel() {
  // The drag's own token is set before the entry's is looked for, while start stores the entry's
  // token before testing the drag's. Whichever runs first, the entry ends up cancelled.
  cancel_.cancel();
  std::lock_guard lock(mutex_);
  if (entry_cancel_) entry_cancel_->cancel();
}

std::expected<void, base::IoError> OutgoingDrag::start(TransferJobHandle handle) {
  {
    std::lock_guard lock(mutex_);
    entry_cancel_ = handle.cancel();
  }
  // A drag cancelled before its entry was made ends that entry at once.
  if (cancel_.is_cancelled()) handle.cancel().cancel();
  return start_worker(std::move(handle));
}

std::expected<void, base::IoError> OutgoingDrag::start_worker(std::optional<TransferJobHandle> handle) {
  // A non-mutable lambda's captures are const, but run needs a handle it can change, so the handle
  // sits behind a shared pointer.
  auto kept = std::make_shared<std::optional<TransferJobHandle>>(std::move(handle));
  auto started = base::start_runtime_thread(
      "outgoing", [self = shared_from_this(), kept] { self->run(*kept); }, ssh_client::release_thread_crypto_state);
  // Without a thread run never happens, so the callers waiting in the list are answered here, on
  // the calling thread.
  if (!started) finish(std::unexpected(started.error().text));
  return started;
}

void OutgoingDrag::run(std::optional<TransferJobHandle>& handle) {
  const ssh_client::CancelToken cancel = handle ? handle->cancel() : cancel_;
  OutgoingFiles files = std::unexpected(std::string());
  auto session =
      RemoteFilesSession::open(server_->services, server_->target, cancel, ServerBanner::Muted);
  if (!session) {
    files = std::unexpected(transfer_error_text(session.error()));
  } else {
    files = download_all(*session, entries_, staging_->path().string(), *local_files_, cancel, handle);
    session->close();
  }
  if (handle) {
    TransferOutcome outcome = transfer_outcomes::Done{};
    // Cancellation is tested before failure because a cancelled download also comes back as an
    // error.
    if (cancel.is_cancelled()) {
      outcome = transfer_outcomes::Canceled{};
    } else if (!files) {
      outcome = transfer_outcomes::Failed{files.error()};
    }
    handle->finish_transfer(outcome, base::clock_now(handle->clock()));
  }
  finish(files);
}

void OutgoingDrag::finish(const OutgoingFiles& files) {
  std::vector<std::function<void(const OutgoingFiles&)>> callers;
  {
    std::lock_guard lock(mutex_);
    // Storing the result and taking the list under one lock means a concurrent fetch either is in
    // the list taken here or sees the result.
    result_ = files;
    callers = std::move(waiting_);
  }
  for (auto& caller : callers) caller(files);
}

}  // namespace vexa::transport
