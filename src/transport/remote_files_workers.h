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
#include "ssh_client/remote_listing.h"
#include "ssh_client/remote_result.h"
#include "ssh_client/remote_text_file.h"
#include "ssh_client/ssh_error.h"
#include "transport/local_files.h"
#include "transport/sign_in_failure.h"
#include "transport/transfer_entry.h"
#include "transport/transfer_job.h"

namespace vexa::transport {

namespace remote_files_ops {
struct List {
  std::optional<std::string> folder;  // none: the start folder
};
struct ReadText {
  std::string path;
  std::string name;
};
struct Rename {
  std::string from;
  std::string to;
  std::string new_name;
};
struct CreateFolder {
  std::string path;
  std::string name;
};
}  // namespace remote_files_ops
using RemoteFilesOperation =
    std::variant<remote_files_ops::List, remote_files_ops::ReadText, remote_files_ops::Rename,
                 remote_files_ops::CreateFolder>;

struct RemoteFilesRequest {
  std::uint64_t id = 0;
  ssh_client::CancelToken cancel;
  std::shared_ptr<const TransferServer> server;
  RemoteFilesOperation operation;
};

namespace remote_files_results {
struct Listing {
  ssh_client::RemoteListing listing;
};
struct TextProgress {
  std::uint64_t read = 0;
  std::uint64_t total = 0;
};
struct Text {
  ssh_client::RemoteTextFile file;
};
struct Done {};
struct HostKeyFirst {
  ssh_client::SshError error;
};
struct SignInFirst {
  SignInFailure server;
};
struct Failed {
  std::string text;
};
struct NotFound {};
struct Canceled {};
}  // namespace remote_files_results
// Tags 0 to 8.
using RemoteFilesResult =
    std::variant<remote_files_results::Listing, remote_files_results::TextProgress, remote_files_results::Text,
                 remote_files_results::Done, remote_files_results::HostKeyFirst, remote_files_results::SignInFirst,
                 remote_files_results::Failed, remote_files_results::NotFound, remote_files_results::Canceled>;

// Called from worker threads with a request id and one of its results.
using RemoteFilesSink = std::function<void(std::uint64_t, RemoteFilesResult)>;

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

// Starts the "vexa-transfer" thread for the job; the system's refusal when it cannot.
[[nodiscard]] std::expected<void, base::IoError> start_transfer_worker(
    std::shared_ptr<const TransferServer> server, TransferJobHandle handle, TransferJob job,
    std::shared_ptr<const LocalFileOperations> local_files);

// Where a handed-off item will go: the folder, and whether its name is taken there already.
struct HandOffTarget {
  std::string folder;
  bool name_taken = false;
  friend bool operator==(const HandOffTarget&, const HandOffTarget&) = default;
};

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
