// The transfers the queue accepts: the server a job runs against and the six kinds of job
// (upload items, upload a folder, download, move, delete, send), with the folders each concerns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ssh_client/remote_entry.h"
#include "ssh_client/ssh_target.h"

namespace vexa::transport {

class SshServices;

// The server of a job or browser request. Shared read-only between the queue's entry and the
// worker, so the target and its secrets exist once.
struct TransferServer {
  std::string label;
  ssh_client::SshTarget target;
  std::shared_ptr<SshServices> services;
  std::uint64_t server_id = 0;
};

// A local file to send.
struct LocalItem {
  std::string path;
  std::string name;
  std::uint64_t size = 0;
  bool temporary = false;  // a copy made for the job, deleted when the upload is done
  friend bool operator==(const LocalItem&, const LocalItem&) = default;
};

namespace transfer_jobs {
struct UploadItems {
  std::vector<LocalItem> items;
  std::string destination;  // remote folder; empty: the server's home folder
};
struct UploadFolder {
  std::string local_folder;
  std::string name;
  std::string remote_parent;
};
struct Download {
  std::vector<ssh_client::RemoteEntry> entries;
  std::string local_folder;
  std::string destination_label;
};
struct Move {
  std::vector<ssh_client::RemoteEntry> entries;
  std::string destination;  // remote folder
};
struct Delete {
  std::vector<ssh_client::RemoteEntry> entries;
};
struct Send {
  bool keep_name = false;  // with one item, write it under its own name
  std::optional<std::string> destination;  // absent: the server's temporary folder
  std::vector<LocalItem> items;
};
}  // namespace transfer_jobs

// The tag of each kind is its index.
using TransferJob = std::variant<transfer_jobs::UploadItems, transfer_jobs::UploadFolder, transfer_jobs::Download,
                                 transfer_jobs::Move, transfer_jobs::Delete, transfer_jobs::Send>;

// What the transfers page calls the job: 0 upload (kinds 0, 1, 5), 1 download, 2 move, 3 delete.
[[nodiscard]] std::uint8_t job_category(const TransferJob& job);

// The folders the job concerns, as the entry starts with them.
[[nodiscard]] std::vector<std::string> affected_folders(const TransferJob& job);

// The name of the job's first item (the folder's for a folder upload); empty without items.
[[nodiscard]] std::string first_item_name(const TransferJob& job);

// Top-level items: the listed ones, 1 for a folder upload.
[[nodiscard]] std::uint64_t job_item_count(const TransferJob& job);

}  // namespace vexa::transport
