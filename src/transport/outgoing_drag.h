// OutgoingDrag: remote items dragged out of the window, fetched when the drop target asks for
// them. The window's drag source calls `fetch` from its content provider when the target wants
// the files: a "vexa-outgoing" thread downloads every dragged file and folder into the drag's
// staging folder (each file through a hidden partial file) and hands back the local paths of
// the dragged items themselves, which the provider offers as file URIs. Later calls get the same
// answer without downloading again. The staging folder goes when the last holder of the drag
// (the provider, the worker) lets go. Given a queue, the first fetch asks it to record the
// download as a transfer, and the worker reports its progress and end into that entry.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/temp_folder_guard.h"
#include "ssh_client/cancel_token.h"
#include "ssh_client/remote_entry.h"
#include "transport/local_files.h"
#include "base/io_error.h"
#include "transport/transfer_entry.h"
#include "transport/transfer_job.h"

namespace vexa::transport {

// The local paths of the dragged items, or the failure's user text.
using OutgoingFiles = std::expected<std::vector<std::string>, std::string>;

class OutgoingDrag : public std::enable_shared_from_this<OutgoingDrag> {
 public:
  // Called once, at the first fetch, to record the download; the queue then calls `start`.
  using Enqueue = std::function<void(std::shared_ptr<OutgoingDrag>)>;

  // `staging` is a private folder made for this drag, which the drag fills.
  [[nodiscard]] static std::shared_ptr<OutgoingDrag> create(std::shared_ptr<const TransferServer> server,
                                                            std::vector<ssh_client::RemoteEntry> entries,
                                                            std::shared_ptr<const base::TempFolderGuard> staging,
                                                            std::shared_ptr<const LocalFileOperations> local_files,
                                                            Enqueue enqueue = {});

  // Calls `done` once with the files, on the worker's thread (or at once when they are there
  // already, or when the worker cannot start).
  void fetch(std::function<void(const OutgoingFiles&)> done);
  // Stops a fetch that runs (the drag was cancelled or the window is closing).
  void cancel();
  // Starts the worker for the queue's entry of this drag; the system's refusal when it cannot.
  [[nodiscard]] std::expected<void, base::IoError> start(TransferJobHandle handle);

  // The download the queue records: the dragged entries into the staging folder.
  [[nodiscard]] const std::shared_ptr<const TransferServer>& server() const { return server_; }
  [[nodiscard]] transfer_jobs::Download download_job() const;

 private:
  OutgoingDrag() = default;
  std::expected<void, base::IoError> start_worker(std::optional<TransferJobHandle> handle);
  void run(std::optional<TransferJobHandle>& handle);
  void finish(const OutgoingFiles& files);

  std::shared_ptr<const TransferServer> server_;
  std::vector<ssh_client::RemoteEntry> entries_;
  std::shared_ptr<const base::TempFolderGuard> staging_;
  std::shared_ptr<const LocalFileOperations> local_files_;
  Enqueue enqueue_;
  ssh_client::CancelToken cancel_;
  std::mutex mutex_;
  std::optional<ssh_client::CancelToken> entry_cancel_;
  bool started_ = false;
  std::optional<OutgoingFiles> result_;
  std::vector<std::function<void(const OutgoingFiles&)>> waiting_;
};

}  // namespace vexa::transport
