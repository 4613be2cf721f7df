// Reading a remote file as text for the viewer: a regular file of at most 5,000,000 bytes, read
// whole, binary content refused from its first 65,536 bytes, the encoding found from a
// byte-order mark (UTF-8, UTF-16 little- or big-endian, else UTF-8) and decoded strictly.
// Nothing is truncated or replaced: what cannot be shown whole and exactly is refused.
#pragma once

#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "ssh_client/cancel_token.h"
#include "ssh_client/remote_files_error.h"
#include "ssh_client/remote_text_file.h"
#include "ssh_client/sftp_link.h"

namespace vexa::ssh_client {

inline constexpr std::uint64_t kRemoteTextLimit = 5'000'000;
inline constexpr std::size_t kTextPiece = 65'536;

// Called with the bytes read so far and the total known.
using TextProgress = std::function<void(std::uint64_t read, std::uint64_t total)>;

asio::awaitable<std::expected<RemoteTextFile, RemoteFilesError>> read_remote_text_file(
    const SftpLink& link, std::string path, std::string name, CancelToken cancel, TextProgress progress);

// The first bytes of a file, which may end inside a character: NotText for a zero byte, invalid
// UTF-8 or too many control characters; BadEncoding for a broken UTF-16 sample.
[[nodiscard]] std::expected<void, RemoteFilesError> check_text_sample(std::span<const std::uint8_t> sample);

// The whole content (bytes) as UTF-8 text, the mark dropped; BadEncoding for anything invalid.
// Content without a mark becomes the text as it is.
[[nodiscard]] std::expected<std::string, RemoteFilesError> decode_remote_text(std::string content);

// NotText when the text holds more control characters than max(2, characters / 100).
[[nodiscard]] std::expected<void, RemoteFilesError> check_text_controls(std::string_view text);

}  // namespace vexa::ssh_client
