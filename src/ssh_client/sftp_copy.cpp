// File uploads and downloads over the SFTP link.
#include "ssh_client/sftp_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "base/creation_mask.h"
#include "base/io_error.h"
#include "base/unique_fd.h"
#include "ssh_client/local_file_writer.h"
#include "ssh_client/sftp_file.h"
#include "ssh_client/upload_tag.h"

// GCC 12 pairs Asio's recycling coroutine-frame allocator with the wrong deallocation when it
// inlines it into these frames, and warns of a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace vexa::ssh_client {

namespace {

namespace errors = remote_files_errors;

RemoteFilesError local_read_error(int error_number) {
  return {errors::LocalRead{base::IoError::from_errno(error_number).text}};
}
RemoteFilesError local_write_error(int error_number) {
  return {errors::LocalWrite{base::IoError::from_errno(error_number).text}};
}

// Reads up to the buffer's size, retrying an interrupted read; -1 with errno on failure.
ssize_t read_some(int fd, std::vector<std::uint8_t>& buffer) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got >= 0 || errno != EINTR) return got;
  }
}

void report(const CopyProgress& progress, std::uint64_t done) {
  if (progress) progress(done);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The part of an upload after the temporary file is open: copy, close, verify, put in place.
// Any failure is returned for the caller's clean-up.
asio::awaitable<RemoteResult<void>> fill_and_place(sftp::Client& session, sftp::RemoteHandle handle, int local,
                                                   std::uint64_t expected, const std::string& temp,
                                                   const std::string& destination, const std::string& backup,
                                                   bool replace, const CancelToken& cancel,
                                                   const CopyProgress& progress) {
  {
    sftp::FileWriter writer(std::move(handle));
    std::vector<std::uint8_t> buffer(kCopyChunk, 0);
    std::uint64_t done = 0;
    report(progress, 0);
    for (;;) {
      if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
      const ssize_t got = read_some(local, buffer);
      if (got < 0) co_return std::unexpected(local_read_error(errno));
      if (got == 0) break;
      auto written = co_await writer.write(std::span(buffer).first(static_cast<std::size_t>(got)));
      if (!written) co_return std::unexpected(io_error_to_remote(written.error().text()));
      done = saturating_add(done, static_cast<std::uint64_t>(got));
      report(progress, done);
    }
    if (auto closed = co_await writer.close(); !closed) {
      co_return std::unexpected(io_error_to_remote(closed.error().text()));
    }
  }
  auto written = co_await session.stat(temp);
  if (!written) co_return std::unexpected(sftp_error_to_remote(written.error()));
  if (!written->size || *written->size != expected) co_return std::unexpected(RemoteFilesError{errors::FileChanged{}});

  bool moved_aside = false;
  if (replace) {
    // LSTAT: a link at the destination is the thing replaced, never its target.
    auto old = co_await session.lstat(destination);
    if (!old && !old.error().is_status(sftp::status::kNoSuchFile)) {
      co_return std::unexpected(sftp_error_to_remote(old.error()));
    }
    if (old && old->is_folder()) {
      // A folder is not replaced by a file: REMOVE refuses it and the server's answer is the error.
      if (auto removed = co_await session.remove(destination); !removed) {
        co_return std::unexpected(sftp_error_to_remote(removed.error()));
      }
    } else if (old) {
      if (auto aside = co_await session.rename(destination, backup); !aside) {
        co_return std::unexpected(sftp_error_to_remote(aside.error()));
      }
      moved_aside = true;
    }
  }
  if (auto placed = co_await session.rename(temp, destination); !placed) {
    if (moved_aside) co_await session.rename(backup, destination);
    co_return std::unexpected(sftp_error_to_remote(placed.error()));
  }
  // The new file is in place; an old one that cannot be removed stays aside, hidden.
  if (moved_aside) co_await session.remove(backup);
  co_return RemoteResult<void>{};
}

// A downloaded file's mode: the remote permission bits (0666 where the server sends none), kept
// writable by its owner, masked by this process's umask, as if the file had been made here.
mode_t received_mode(std::optional<std::uint32_t> permissions) {
  const mode_t sent = permissions ? static_cast<mode_t>((*permissions & 0777U) | S_IWUSR) : 0666;
  return sent & ~base::creation_mask();
}

constexpr std::string_view kPartSuffix = ".vexa-part";

// Whether this session has not yet looked for stale temporary files in the folder; marks it.
bool first_upload_into(const std::shared_ptr<sftp::Client>& session, const std::string& folder) {
  static std::mutex mutex;
  static std::map<std::weak_ptr<sftp::Client>, std::set<std::string>, std::owner_less<>> swept;
  std::lock_guard lock(mutex);
  std::erase_if(swept, [](const auto& entry) { return entry.first.expired(); });
  return swept[session].insert(folder).second;
}

// Removes the temporary files of uploads whose writer is gone. Best effort: the upload goes on
// whatever the server says.
asio::awaitable<void> remove_stale_parts(sftp::Client& session, const std::string& folder) {
  auto names = co_await session.read_folder(folder);
  if (!names) co_return;
  std::vector<std::string> stale;
  for (const auto& entry : *names) {
    if (!entry.attrs.is_regular_file()) continue;
    const auto tag = upload_tag_of(entry.filename, kPartSuffix);
    if (tag && upload_tag_is_stale(*tag)) stale.push_back(join_remote_path(folder, entry.filename));
  }
  if (!stale.empty()) co_await session.remove_each(stale);
}

asio::awaitable<RemoteResult<void>> upload(SftpLink link, std::string local_path, std::string remote_path,
                                           bool replace, CancelToken cancel, CopyProgress progress) {
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  auto split = remote_parent_and_name(remote_path);
  if (!split) co_return std::unexpected(split.error());
  const auto [parent, name] = *split;
  const UploadTag upload_tag = new_upload_tag();
  const LiveUploadTag live(upload_tag);
  const std::string tag = format_upload_tag(upload_tag);
  // Appended in place: GCC 12 sees a false overlap in `"." + std::string(name)` here.
  const auto hidden = [&](std::string_view suffix) {
    std::string hidden_name = ".";
    hidden_name.append(name).append(".").append(tag).append(suffix);
    return join_remote_path(parent, hidden_name);
  };
  const std::string temp = hidden(kPartSuffix);
  const std::string backup = hidden(".vexa-old");

  base::UniqueFd local(::open(local_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!local) co_return std::unexpected(local_read_error(errno));
  struct stat info{};
  if (::fstat(local.get(), &info) != 0) co_return std::unexpected(local_read_error(errno));
  const auto expected = static_cast<std::uint64_t>(info.st_size);

  if (first_upload_into(link.session, std::string(parent))) co_await remove_stale_parts(*link.session, std::string(parent));

  // Exclusive: an upload never writes into a file something else made. The file's permission
  // bits go with it, masked by the server's umask, so a private file stays private there.
  constexpr std::uint32_t kFlags = sftp::open_flags::kWrite | sftp::open_flags::kCreate |
                                   sftp::open_flags::kTruncate | sftp::open_flags::kExclusive;
  sftp::Attributes attrs;
  attrs.permissions = static_cast<std::uint32_t>(info.st_mode) & 0777U;
  auto handle = co_await link.session->open(temp, kFlags, attrs);
  if (!handle) co_return std::unexpected(sftp_error_to_remote(handle.error()));

  auto placed = co_await fill_and_place(*link.session, std::move(*handle), local.get(), expected, temp,
                                        remote_path, backup, replace, cancel, progress);
  if (!placed) co_await link.session->remove(temp);
  co_return placed;
}

// The download's copy: the remote file's bytes to the writer, in order; how many there were.
asio::awaitable<RemoteResult<std::uint64_t>> copy_into(sftp::FileReader& reader,
                                                       LocalFileWriter& writer,
                                                       const CancelToken& cancel,
                                                       const CopyProgress& progress) {
  std::uint64_t done = 0;
  report(progress, 0);
  for (;;) {
    if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
    auto got = co_await reader.next();
    if (!got) co_return std::unexpected(io_error_to_remote(got.error().text()));
    if (got->empty()) co_return done;
    const std::size_t size = got->size();
    if (const int error = co_await writer.write(std::move(*got)); error != 0) {
      co_return std::unexpected(local_write_error(error));
    }
    done = saturating_add(done, size);
    report(progress, done);
  }
}

asio::awaitable<RemoteResult<void>> download(SftpLink link, std::string remote_path, std::string local_path,
                                             CancelToken cancel, CopyProgress progress) {
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  auto attrs = co_await link.session->stat(remote_path);
  if (!attrs) co_return std::unexpected(sftp_error_to_remote(attrs.error()));
  if (!attrs->is_regular_file()) co_return std::unexpected(RemoteFilesError{errors::NotTransferable{}});
  // A size of 0 is what /proc-like files report whatever they hold: only a size above 0 is
  // checked against what was read.
  const std::optional<std::uint64_t> expected =
      attrs->size.value_or(0) > 0 ? attrs->size : std::nullopt;
  auto handle = co_await link.session->open(remote_path, sftp::open_flags::kRead);
  if (!handle) co_return std::unexpected(sftp_error_to_remote(handle.error()));
  base::UniqueFd local(::open(local_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!local) co_return std::unexpected(local_write_error(errno));
  if (::fchmod(local.get(), received_mode(attrs->permissions)) != 0) {
    co_return std::unexpected(local_write_error(errno));
  }
  auto writer = LocalFileWriter::start(std::move(local));
  if (!writer) co_return std::unexpected(RemoteFilesError{errors::LocalWrite{writer.error().text}});

  // The remote handle is let go (closed without waiting) when the reader goes.
  sftp::FileReader reader(std::move(*handle), expected);
  auto copied = co_await copy_into(reader, *writer, cancel, progress);
  const int error = co_await writer->finish(copied.has_value());
  if (!copied) co_return std::unexpected(copied.error());
  if (error != 0) co_return std::unexpected(local_write_error(error));
  if (expected && *copied != *expected)
    co_return std::unexpected(RemoteFilesError{errors::FileChanged{}});
  co_return RemoteResult<void>{};
}

}  // namespace

std::string unique_remote_tag() { return format_upload_tag(new_upload_tag()); }

asio::awaitable<RemoteResult<void>> upload_local_file(const SftpLink& link, std::string local_path,
                                                      std::string remote_path, bool replace, CancelToken cancel,
                                                      CopyProgress progress) {
  co_return co_await run_guarded(
      upload(link, std::move(local_path), std::move(remote_path), replace, std::move(cancel), std::move(progress)),
      link.lost);
}

asio::awaitable<RemoteResult<void>> download_remote_file(const SftpLink& link, std::string remote_path,
                                                         std::string local_path, CancelToken cancel,
                                                         CopyProgress progress) {
  co_return co_await run_guarded(
      download(link, std::move(remote_path), std::move(local_path), std::move(cancel), std::move(progress)),
      link.lost);
}

}  // namespace vexa::ssh_client
