// Stat, start folder, listings, folder creation and renaming over the SFTP link.
#include "ssh_client/sftp_directory.h"

#include <asio/co_spawn.hpp>
#include <asio/this_coro.hpp>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>

namespace vexa::ssh_client {

namespace {

namespace errors = remote_files_errors;

constexpr std::size_t kBlock = 128;

RemoteFilesError invalid_path(PathError reason) { return {errors::InvalidPath{reason}}; }

// `Link` becomes `FolderLink` when a STAT through the link finds a folder; a failed STAT leaves
// it a link and is not reported.
asio::awaitable<RemoteEntryKind> resolve_kind(sftp::Client& session, const std::string& path,
                                              const sftp::Attributes& attrs) {
  const RemoteEntryKind kind = kind_of(attrs);
  if (kind != RemoteEntryKind::Link) co_return kind;
  auto target = co_await session.stat(path);
  co_return target && target->is_folder() ? RemoteEntryKind::FolderLink : RemoteEntryKind::Link;
}

// Reads the folder over `raw`, resolving links over `link`, and hands the entries to `take` in
// blocks of at most 128 (one answer's worth at a time). A name that is not a usable name is
// handed on marked, with no path: it is never joined to the folder.
template <class Take>
asio::awaitable<RemoteResult<void>> read_entries(sftp::Client& raw, sftp::Client& link, const std::string& folder,
                                                 const CancelToken& cancel, Take take) {
  auto handle = co_await raw.opendir(folder);
  if (!handle) co_return std::unexpected(sftp_error_to_remote(handle.error()));
  RemoteResult<void> outcome;
  for (;;) {
    if (auto open = ensure_sftp_open(cancel); !open) {
      outcome = std::unexpected(open.error());
      break;
    }
    auto names = co_await raw.readdir(*handle);
    if (!names) {
      outcome = std::unexpected(sftp_error_to_remote(names.error()));
      break;
    }
    if (!*names) break;
    std::vector<RemoteEntry> block;
    block.reserve(std::min(kBlock, (*names)->size()));
    for (auto& name : **names) {
      if (name.filename == "." || name.filename == "..") continue;
      if (is_valid_remote_name(name.filename)) {
        std::string path = join_remote_path(folder, name.filename);
        const RemoteEntryKind kind = co_await resolve_kind(link, path, name.attrs);
        block.push_back(
            make_remote_entry(std::move(name.filename), std::move(path), kind, name.attrs));
      } else {
        RemoteEntry odd =
            make_remote_entry(std::move(name.filename), {}, kind_of(name.attrs), name.attrs);
        odd.unusable_name = true;
        block.push_back(std::move(odd));
      }
      if (block.size() == kBlock) {
        take(std::move(block));
        block.clear();
        block.reserve(kBlock);
      }
    }
    if (!block.empty()) take(std::move(block));
  }
  // The handle is closed whatever happened; a refused CLOSE changes nothing.
  co_await raw.close(std::move(*handle));
  co_return outcome;
}

asio::awaitable<RemoteResult<std::string>> checked_home(sftp::Client& session) {
  auto answer = co_await session.realpath(".");
  if (!answer) co_return std::unexpected(sftp_error_to_remote(answer.error()));
  auto checked = check_remote_path(*answer);
  if (!checked) co_return std::unexpected(invalid_path(checked.error()));
  co_return std::move(*checked);
}

// A folder read over a fresh raw channel, guarded by that channel's signal and the link's.
template <class Take>
asio::awaitable<RemoteResult<void>> read_on_own_channel(RawChannelOpener open_raw, const SftpLink& link,
                                                        std::string folder, CancelToken cancel, Take take) {
  auto raw = co_await open_raw();
  if (!raw) co_return std::unexpected(raw.error());
  // The channel is let go when this frame ends, on success, failure or a drop alike.
  const RawSftpChannel channel = std::move(*raw);
  co_return co_await run_guarded(read_entries(*channel.session, *link.session, folder, cancel, std::move(take)),
                                 channel.lost);
}

// The folders of one walk step, read side by side. The readers share this with the caller, so a
// caller dropped on a lost channel leaves them nothing dangling to finish on.
struct FolderReads {
  std::vector<FolderEntries> results;
  std::size_t running = 0;
  session::ChangeSignal finished;
};

asio::awaitable<void> read_folder_into(std::shared_ptr<FolderReads> reads, std::size_t index,
                                       std::shared_ptr<sftp::Client> raw,
                                       std::shared_ptr<sftp::Client> link, std::string folder,
                                       CancelToken cancel) {
  FolderEntries& slot = reads->results[index];
  auto read =
      co_await read_entries(*raw, *link, folder, cancel, [&slot](std::vector<RemoteEntry> block) {
        std::move(block.begin(), block.end(), std::back_inserter(*slot));
      });
  if (!read) {
    slot = std::unexpected(std::move(read.error()));
  } else if (std::ranges::any_of(*slot, &RemoteEntry::unusable_name)) {
    // A walk makes local names of what it finds: a folder holding an unusable name is refused.
    slot = std::unexpected(invalid_path(PathError::BadSegment));
  }
}

asio::awaitable<RemoteResult<std::vector<FolderEntries>>> read_folders(
    RawSftpChannel channel, std::shared_ptr<sftp::Client> link, std::vector<std::string> paths,
    CancelToken cancel) {
  auto reads = std::make_shared<FolderReads>();
  reads->results.resize(paths.size());
  reads->running = paths.size();
  const auto executor = co_await asio::this_coro::executor;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    asio::co_spawn(executor,
                   read_folder_into(reads, i, channel.session, link, std::move(paths[i]), cancel),
                   [reads](std::exception_ptr) {
                     if (--reads->running == 0) reads->finished.notify();
                   });
  }
  while (reads->running > 0) co_await reads->finished.wait(reads->finished.generation());
  co_return std::move(reads->results);
}

asio::awaitable<RemoteResult<std::vector<FolderEntries>>> read_folders_on_own_channel(
    RawChannelOpener open_raw, const SftpLink& link, std::vector<std::string> paths,
    CancelToken cancel) {
  auto raw = co_await open_raw();
  if (!raw) co_return std::unexpected(raw.error());
  const CancelToken lost = raw->lost;
  co_return co_await run_guarded(
      read_folders(std::move(*raw), link.session, std::move(paths), std::move(cancel)), lost);
}

asio::awaitable<RemoteResult<RemoteListing>> list_directory(RawChannelOpener open_raw, SftpLink link,
                                                            std::optional<std::string> path, CancelToken cancel) {
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  if (!path) {
    auto answer = co_await link.session->realpath(".");
    if (!answer) co_return std::unexpected(sftp_error_to_remote(answer.error()));
    path = std::move(*answer);
  }
  auto checked = check_remote_path(*path);
  if (!checked) co_return std::unexpected(invalid_path(checked.error()));
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  RemoteListing listing{std::move(*checked), {}};
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  auto read = co_await read_on_own_channel(std::move(open_raw), link, listing.path, cancel,
                                           [&](std::vector<RemoteEntry> block) {
                                             for (auto& entry : block) {
                                               if (!entry.name.starts_with('.')) listing.entries.push_back(std::move(entry));
                                             }
                                           });
  if (!read) co_return std::unexpected(read.error());
  sort_remote_entries(listing.entries);
  co_return listing;
}

asio::awaitable<RemoteResult<std::optional<RemoteEntry>>> stat_path(SftpLink link, std::string path,
                                                                    CancelToken cancel) {
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  const auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!is_valid_remote_name(name)) co_return std::unexpected(invalid_path(PathError::BadSegment));
  auto attrs = co_await link.session->lstat(path);
  if (!attrs) {
    if (attrs.error().is_status(sftp::status::kNoSuchFile)) co_return std::nullopt;
    co_return std::unexpected(sftp_error_to_remote(attrs.error()));
  }
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  const RemoteEntryKind kind = co_await resolve_kind(*link.session, path, *attrs);
  co_return make_remote_entry(std::move(name), std::move(path), kind, *attrs);
}

// Creating or renaming: refuse a target something already has (STAT, so a link whose target
// exists counts), then make the change.
template <class Change>
asio::awaitable<RemoteResult<void>> change_unless_taken(SftpLink link, std::string target, CancelToken cancel,
                                                        Change change) {
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  auto exists = co_await link.session->exists(target);
  if (!exists) co_return std::unexpected(sftp_error_to_remote(exists.error()));
  if (*exists) co_return std::unexpected(RemoteFilesError{errors::NameTaken{}});
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  auto changed = co_await change(*link.session);
  if (!changed) co_return std::unexpected(sftp_error_to_remote(changed.error()));
  co_return RemoteResult<void>{};
}

}  // namespace

asio::awaitable<RemoteResult<std::optional<RemoteEntry>>> sftp_stat_path(const SftpLink& link, std::string path,
                                                                         CancelToken cancel) {
  co_return co_await run_guarded(stat_path(link, std::move(path), std::move(cancel)), link.lost);
}

asio::awaitable<RemoteResult<std::string>> sftp_home_directory(const SftpLink& link) {
  co_return co_await run_guarded(checked_home(*link.session), link.lost);
}

asio::awaitable<RemoteResult<RemoteListing>> sftp_list_directory(RawChannelOpener open_raw, const SftpLink& link,
                                                                 std::optional<std::string> path, CancelToken cancel) {
  co_return co_await run_guarded(list_directory(std::move(open_raw), link, std::move(path), std::move(cancel)),
                                 link.lost);
}

asio::awaitable<RemoteResult<std::vector<FolderEntries>>> list_remote_folders(
    RawChannelOpener open_raw, const SftpLink& link, std::vector<std::string> paths,
    CancelToken cancel) {
  if (auto open = ensure_sftp_open(cancel); !open) co_return std::unexpected(open.error());
  co_return co_await run_guarded(
      read_folders_on_own_channel(std::move(open_raw), link, std::move(paths), cancel), link.lost);
}

asio::awaitable<RemoteResult<void>> sftp_create_folder(const SftpLink& link, std::string path, CancelToken cancel,
                                                       std::optional<std::uint32_t> mode) {
  // Without a mode the server gives the folder its default permissions; with one, the bits go
  // masked by the server's umask, the owner keeping what it needs to fill the folder.
  sftp::Attributes attrs;
  if (mode) attrs.permissions = (*mode & 0777U) | 0700U;
  auto mkdir = [path, attrs](sftp::Client& session) { return session.mkdir(path, attrs); };
  co_return co_await run_guarded(change_unless_taken(link, path, std::move(cancel), mkdir), link.lost);
}

asio::awaitable<RemoteResult<void>> sftp_rename(const SftpLink& link, std::string from, std::string to,
                                                CancelToken cancel) {
  auto rename = [from, to](sftp::Client& session) { return session.rename(from, to); };
  co_return co_await run_guarded(change_unless_taken(link, to, std::move(cancel), rename), link.lost);
}

}  // namespace vexa::ssh_client
