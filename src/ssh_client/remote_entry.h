// RemoteEntry: one remote item as listings and status requests report it, its kind, and the
// display order of a listing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ssh_client/sftp_wire.h"

namespace vexa::ssh_client {

enum class RemoteEntryKind : std::uint8_t {
  Folder = 0,
  FolderLink = 1,  // a symbolic link whose target is a folder
  File = 2,
  Link = 3,  // any other symbolic link, dangling ones included
  Other = 4,
};

struct RemoteEntry {
  std::string name;
  std::string path;
  RemoteEntryKind kind = RemoteEntryKind::Other;
  std::optional<std::uint64_t> size;
  std::optional<std::chrono::sys_seconds> modified;
  std::optional<std::uint32_t> permissions = std::nullopt;  // the bits (0777) the server sent
  // The name can't be part of a path (empty, or holding a "/" or a control character): the
  // entry is listed with an empty path, and nothing is done with it.
  bool unusable_name = false;
  friend bool operator==(const RemoteEntry&, const RemoteEntry&) = default;
};

// The kind the item's own attributes give: a link stays `Link` until its target is looked at.
[[nodiscard]] RemoteEntryKind kind_of(const sftp::Attributes& attrs);

// The entry for an item with its own attributes; the size and time are the item's own.
[[nodiscard]] RemoteEntry make_remote_entry(std::string name, std::string path, RemoteEntryKind kind,
                                            const sftp::Attributes& attrs);

// Listing order: folders, links to folders, other links, files, other items; then by the
// lower-cased name, the exact name and the path, each byte by byte. Negative, 0 or positive.
[[nodiscard]] int compare_remote_entries(const RemoteEntry& a, const RemoteEntry& b);

// Stable sort by `compare_remote_entries`, lower-casing each name once.
void sort_remote_entries(std::vector<RemoteEntry>& entries);

}  // namespace vexa::ssh_client
