// Remote folders: status of a path, the start folder, the sorted listing of one folder, the
// unsorted folder read of tree walks, folder creation and renaming. Creating and renaming never
// replace anything that is there.
#pragma once

#include <asio/awaitable.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ssh_client/cancel_token.h"
#include "ssh_client/remote_entry.h"
#include "ssh_client/remote_listing.h"
#include "ssh_client/sftp_link.h"

namespace vexa::ssh_client {

// Opens a listing's own SFTP channel on the session's connection.
using RawChannelOpener = std::function<asio::awaitable<RemoteResult<RawSftpChannel>>()>;

// The item at the path (the path is already checked), none when the server says there is none.
asio::awaitable<RemoteResult<std::optional<RemoteEntry>>> sftp_stat_path(const SftpLink& link, std::string path,
                                                                         CancelToken cancel);

// The REALPATH of "." after the path check.
asio::awaitable<RemoteResult<std::string>> sftp_home_directory(const SftpLink& link);

// One folder (the start folder when none is given), read over a channel of its own, without
// hidden names, sorted for display.
asio::awaitable<RemoteResult<RemoteListing>> sftp_list_directory(RawChannelOpener open_raw, const SftpLink& link,
                                                                 std::optional<std::string> path, CancelToken cancel);

// One folder's entries of a tree walk: every name but "." and ".." in the server's order.
using FolderEntries = RemoteResult<std::vector<RemoteEntry>>;

// Folders (already checked) read for a tree walk over one channel of their own, all at once so
// that the round trips overlap: one result per folder, in the order given. A failure of the
// channel itself (it cannot be opened, or is lost) is the whole call's.
asio::awaitable<RemoteResult<std::vector<FolderEntries>>> list_remote_folders(
    RawChannelOpener open_raw, const SftpLink& link, std::vector<std::string> paths,
    CancelToken cancel);

// A new folder; with a mode, the folder being copied's permission bits.
asio::awaitable<RemoteResult<void>> sftp_create_folder(const SftpLink& link, std::string path, CancelToken cancel,
                                                       std::optional<std::uint32_t> mode = std::nullopt);

asio::awaitable<RemoteResult<void>> sftp_rename(const SftpLink& link, std::string from, std::string to,
                                                CancelToken cancel);

}  // namespace vexa::ssh_client
