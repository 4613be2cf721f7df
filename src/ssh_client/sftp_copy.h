// Copying one regular file between the local disk and a server.
//
// An upload writes a temporary file beside the destination, "." + name + "." + a tag unique to
// this upload + ".vexa-part" (created exclusively, so two uploads never share one), checks its
// size, and renames it into place. Replacing moves the old item aside first and removes it only once the new file is
// in place; a failed rename puts the old item back, so a failed replace leaves the old file.
// A download reads to the end of the file, and checks the number of bytes against the size the
// server reported, when it reported one above 0; its local file is written and flushed by a
// thread of its own (LocalFileWriter), and the download ends once that flush has.
#pragma once

#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <string>

#include "ssh_client/cancel_token.h"
#include "ssh_client/sftp_link.h"

namespace vexa::ssh_client {

inline constexpr std::size_t kCopyChunk = 65'536;

// A tag no other upload or replace of this process, or of another process sharing the folder,
// uses: for names of temporary and set-aside remote files.
[[nodiscard]] std::string unique_remote_tag();

// Called with the bytes of this file moved so far: 0 when the copy starts, then after every chunk.
using CopyProgress = std::function<void(std::uint64_t done)>;

asio::awaitable<RemoteResult<void>> upload_local_file(const SftpLink& link, std::string local_path,
                                                      std::string remote_path, bool replace, CancelToken cancel,
                                                      CopyProgress progress);

// Writes into `local_path` (created or emptied). After a failure the file is left as it is;
// what becomes of it is the caller's decision.
asio::awaitable<RemoteResult<void>> download_remote_file(const SftpLink& link, std::string remote_path,
                                                         std::string local_path, CancelToken cancel,
                                                         CopyProgress progress);

}  // namespace vexa::ssh_client
