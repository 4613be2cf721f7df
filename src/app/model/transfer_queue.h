// TransferQueue: the App's record of every remote file job the user starts. Each job runs on a
// worker thread of its own that writes only its job's entry of the shared list; the UI thread
// reads copies (views), answers questions, cancels, retries and clears. Every change the UI must
// see ends in one call of the wake sink.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/io_error.h"
#include "transport/local_files.h"
#include "transport/remote_files_request.h"
#include "transport/transfer_entry.h"

namespace vexa::app {

// What the UI sees of one entry: a copy of its shown fields.
struct TransferView {
  std::uint64_t id = 0;
  std::uint64_t server_id = 0;
  std::uint8_t category = 0;  // 0 upload, 1 download, 2 move, 3 delete
  transport::TransferStatus status;
  std::string server_label;
  std::string current_name;
  std::uint64_t item_count = 0;
  std::vector<std::string> folders;
  std::vector<std::string> sent_paths;
  std::optional<std::string> deleting_name;
  std::optional<std::string> destination_label;
  std::optional<std::uint64_t> total_bytes;
  std::uint64_t total_items = 0;
  std::uint64_t done_items = 0;
  std::uint64_t skipped_items = 0;
  std::uint64_t bytes_done = 0;
  // Bytes a second over the last few seconds; none until there is a rate.
  std::optional<std::uint64_t> byte_rate;
  base::Instant queued_at;
  base::LocalDateTime queued_local_time;
  std::optional<base::Instant> finished_at;
  // The two files of the question that waits.
  std::optional<transport::ConflictFacts> conflict;
  friend bool operator==(const TransferView&, const TransferView&) = default;
};

// Starts the job's worker thread; the system's refusal when it cannot.
using TransferWorkerStarter = std::function<std::expected<void, base::IoError>(
    std::shared_ptr<const transport::TransferServer>, transport::TransferJobHandle, transport::TransferJob,
    std::shared_ptr<const transport::LocalFileOperations>)>;

class TransferQueue {
 public:
  // At most this many finished entries stay after an enqueue.
  static constexpr std::size_t kFinishedKept = 50;

  TransferQueue(std::shared_ptr<const transport::LocalFileOperations> local_files, std::function<void()> wake,
                base::Clock clock, TransferWorkerStarter start = transport::start_transfer_worker);

  // Records the job, starts its worker and answers the job's id.
  std::uint64_t enqueue(std::shared_ptr<const transport::TransferServer> server, transport::TransferJob job);
  // The same with a worker of the job's own (a retry starts the usual one).
  std::uint64_t enqueue(std::shared_ptr<const transport::TransferServer> server, transport::TransferJob job,
                        const TransferWorkerStarter& start);
  // Every entry, newest first.
  [[nodiscard]] std::vector<TransferView> snapshot() const;
  // The finished entries not returned before, oldest first; each is returned once.
  [[nodiscard]] std::vector<TransferView> take_finished();
  // Cancel (code 4) also cancels the job. Unknown ids change nothing.
  void answer(std::uint64_t id, transport::ConflictAnswer code);
  // Cancels the job and wakes its worker if it waits for an answer.
  void cancel(std::uint64_t id);
  void cancel_server(std::uint64_t server_id);
  // Every job, as quitting does so that their workers end before the process.
  void cancel_all();
  // A finished job enqueued again under a new id; none for a job that has not finished.
  std::optional<std::uint64_t> retry(std::uint64_t id);
  void clear_finished();
  // Clears the refresh marks that are due; true when one was.
  bool refresh_due(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> next_refresh_deadline() const;

 private:
  void cancel_where(const std::function<bool(const transport::TransferEntry&)>& chosen);

  std::shared_ptr<const transport::LocalFileOperations> local_files_;
  std::function<void()> wake_;
  base::Clock clock_;
  TransferWorkerStarter start_;
  transport::RemoteFilesShared shared_ = std::make_shared<transport::TransferList>();
  std::uint64_t next_id_ = 1;
};

}  // namespace vexa::app
