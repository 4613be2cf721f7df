// One transfer job carried out on its worker's remote-files session: planned into items, name
// conflicts put to the user in plan order, through the session's blocking calls, with the job's
// entry kept up to date. Small files go in batches moved side by side; a question or a local
// failure waits until the files before it are done. The first failure in plan order ends the job
// (files of its batch that came through whole stay in place); nothing is retried here.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "transport/local_files.h"
#include "transport/remote_files_session.h"
#include "transport/transfer_entry.h"
#include "transport/transfer_job.h"

namespace vexa::transport {

struct UploadPlanItem {
  std::string local_path;
  bool temporary = false;  // a copy made for the job, deleted after the attempt
  std::uint64_t size = 0;
  std::string remote_path;
};

struct DownloadPlanItem {
  std::optional<std::uint64_t> size;
  std::string name;
  std::string local_folder;
  std::string remote_path;
  std::optional<std::chrono::sys_seconds> modified;
};

// Why a job stops: a remote-files error, or a local failure's user text.
using TransferFailure = std::variant<RemoteFilesError, std::string>;
// A cancel is canceled, anything else failed with its text.
[[nodiscard]] TransferOutcome outcome_of(const TransferFailure& failure);

enum class ConflictPolicy : std::uint8_t { Ask = 0, ReplaceAll = 1, SkipAll = 2 };

struct TransferLoopState {
  RemoteFilesSession& session;
  TransferJobHandle& handle;
  std::shared_ptr<const LocalFileOperations> local_files;
  ConflictPolicy conflict_policy = ConflictPolicy::Ask;
};

[[nodiscard]] TransferOutcome remote_files_session_loop(TransferLoopState& state, const TransferJob& job);
[[nodiscard]] TransferOutcome run_upload_plan(TransferLoopState& state, const std::vector<UploadPlanItem>& plan);

// The server's temporary folder: "/tmp", or below the home folder on a server whose paths are
// drive paths; FolderMissing when it is not a folder there.
[[nodiscard]] RemoteResult<std::string> remote_temp_folder(RemoteFilesSession& session);

// The name itself, else "stem-2.ext" to "stem-999.ext", whichever is free first in the folder.
[[nodiscard]] RemoteResult<std::string> unique_remote_name(RemoteFilesSession& session, std::string_view folder,
                                                           std::string_view name);

// The bytes of the plan's files; none when the size of one is not known.
[[nodiscard]] std::optional<std::uint64_t> planned_bytes(const std::vector<DownloadPlanItem>& plan);

// Files of the entries, folders walked depth first, with the local folders made on the way.
// Links and special files inside a walked folder are not followed; selected on their own, a
// file link is downloaded as its target and anything else is not transferable.
[[nodiscard]] std::expected<std::vector<DownloadPlanItem>, TransferFailure> plan_download(RemoteFilesSession& session,
                                                                        const std::vector<ssh_client::RemoteEntry>& entries,
                                                                        const ssh_client::CancelToken& cancel,
                                                                        const std::string& local_folder,
                                                                        const LocalFileOperations& local_files);

}  // namespace vexa::transport
