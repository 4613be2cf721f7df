// The records of remote-file work: what a file page asks of its server's worker, what comes
// back, where a handed-off item goes, and how a transfer's thread starts. The workers themselves
// are in remote_files_workers.h.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/io_error.h"
#include "ssh_client/cancel_token.h"
#include "ssh_client/remote_listing.h"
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

// Where a handed-off item will go: the folder, and whether its name is taken there already.
struct HandOffTarget {
  std::string folder;
  bool name_taken = false;
  friend bool operator==(const HandOffTarget&, const HandOffTarget&) = default;
};

// Starts the "vexa-transfer" thread for the job; the system's refusal when it cannot.
[[nodiscard]] std::expected<void, base::IoError> start_transfer_worker(
    std::shared_ptr<const TransferServer> server, TransferJobHandle handle, TransferJob job,
    std::shared_ptr<const LocalFileOperations> local_files);

}  // namespace vexa::transport
