// Remote-file work on threads of their own, each with its own remote-files session: one
// "vexa-transfer" thread per transfer job, and one "vexa-sftp" thread per server serving the
// browser's requests in order over one session kept open between them. Workers report through
// the hub's sink or the job's entry and never touch the application's state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "base/runtime_thread.h"
#include "session/channel.h"
#include "ssh_client/cancel_token.h"
#include "ssh_client/remote_files_error.h"
#include "ssh_client/remote_result.h"
#include "transport/local_files.h"
#include "transport/remote_files_request.h"
#include "transport/transfer_entry.h"
#include "transport/transfer_job.h"

namespace vexa::transport {

// What the UI thread holds to serve the browser pages; used only there.
struct RemoteFilesHub {
  std::unordered_map<std::uint64_t, session::QueueSender<RemoteFilesRequest>> workers;  // by server id
  RemoteFilesSink sink;
  std::unordered_map<std::uint64_t, RemoteFilesOperation> pending;  // by request id
};

[[nodiscard]] RemoteFilesHub new_session_maps(RemoteFilesSink sink);

// Records the request and hands it to its server's worker, starting one when there is none or
// it has ended. Never blocks on the network.
void submit_remote_files_request(RemoteFilesHub& hub, std::shared_ptr<const TransferServer> server,
                                 std::uint64_t id, ssh_client::CancelToken cancel, RemoteFilesOperation operation);

// The result a failure is posted as: canceled, host key first, sign in first, or failed with
// its text.
[[nodiscard]] RemoteFilesResult remote_files_error_result(const ssh_client::RemoteFilesError& error);

// A browser worker waits this long for its next request before it ends.
inline constexpr std::chrono::seconds kBrowserIdle{90};

// The body of a "vexa-sftp" thread. `idle` is the wait for the next request.
void remote_files_worker_b(session::QueueReceiver<RemoteFilesRequest> requests, RemoteFilesSink sink,
                           std::chrono::steady_clock::duration idle = kBrowserIdle);

// The body of a "vexa-transfer" thread: opens the session, runs the job, finishes its entry.
void remote_files_worker(std::shared_ptr<const TransferServer> server, TransferJobHandle handle, TransferJob job,
                         std::shared_ptr<const LocalFileOperations> local_files);

// Opens a session of its own for this one question, and closes it.
[[nodiscard]] ssh_client::RemoteResult<HandOffTarget> prepare_hand_off_target(
    const TransferServer& server, const std::optional<std::string>& folder, std::string_view name);

// Called once from the worker with the target, or the failure's user text.
using HandOffSink = std::function<void(std::expected<HandOffTarget, std::string>)>;

// Starts the "vexa-hand" thread that finds where one handed-off item goes (the given folder,
// else the server's temporary folder); the system's refusal when it cannot.
[[nodiscard]] std::expected<void, base::IoError> start_hand_off_worker(
    std::shared_ptr<const TransferServer> server, std::string name, std::optional<std::string> folder,
    HandOffSink post);

}  // namespace vexa::transport
