// RemoteFilesSession: one SSH connection opened for remote-file work on one server, with its
// SFTP link, a single-threaded runtime of its own and its entry in the connection registry.
// The thread that opened it uses it: every method blocks that thread while it drives the
// session's runtime, and nothing else drives it. Closing says goodbye within bounded time.
//
// While a call runs, a probe request on the control channel checks that the server still
// answers, and a call whose probe went unanswered ends as a lost connection; a stop request
// ends the call's work as canceled.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "session/async.h"
#include "session/channel.h"
#include "ssh_client/cancel_token.h"
#include "ssh_client/connection.h"
#include "ssh_client/remote_entry.h"
#include "ssh_client/sftp_copy.h"
#include "ssh_client/sftp_delete.h"
#include "ssh_client/sftp_directory.h"
#include "ssh_client/sftp_link.h"
#include "ssh_client/sftp_text.h"
#include "ssh_client/ssh_target.h"
#include "transport/connection_registry.h"
#include "transport/ssh_hold.h"
#include "transport/ssh_services.h"
#include "transport/ssh_sign_in.h"

namespace vexa::transport {

class SshServices;

using ssh_client::RemoteFilesError;
using ssh_client::RemoteResult;

// Connects and signs in to the target, then opens the SFTP link on the new connection.
asio::awaitable<RemoteResult<std::pair<ssh_client::SshConnection, ssh_client::SftpLink>>>
open_sftp_link(std::shared_ptr<SshServices> services, const ssh_client::SshTarget& target,
               ServerBanner banner);

class RemoteFilesSession {
 public:
  // Blocks the calling thread for the connect and sign-in. A cancel of `cancel` ends the opening
  // with Canceled.
  static std::expected<RemoteFilesSession, RemoteFilesError> open(
      std::shared_ptr<SshServices> services, const ssh_client::SshTarget& target,
      ssh_client::CancelToken cancel = {}, ServerBanner banner = ServerBanner::Shown);
  RemoteFilesSession(RemoteFilesSession&&) noexcept;
  RemoteFilesSession& operator=(RemoteFilesSession&&) = delete;
  ~RemoteFilesSession() { close(); }

  [[nodiscard]] bool is_open() const { return open_ != nullptr; }
  [[nodiscard]] const ssh_client::SftpLink& link() const { return open_->link; }
  // The server's limit on open files and folders, when it gave one and the session is open.
  [[nodiscard]] std::optional<std::uint64_t> max_open_handles() const {
    return open_ && open_->link.session ? open_->link.session->limits().max_open_handles : std::nullopt;
  }
  [[nodiscard]] ssh_client::SshConnection& connection() const { return *open_->connection; }
  // Opens a listing's own SFTP channel on this session's connection.
  [[nodiscard]] ssh_client::RawChannelOpener raw_opener() const;

  // Runs the operation on the session's runtime, blocking the calling thread, and returns its
  // result unchanged. Never from inside a coroutine or a thread already driving a runtime.
  template <class T>
  RemoteResult<T> run_blocking(asio::awaitable<RemoteResult<T>> operation);

  RemoteResult<std::optional<ssh_client::RemoteEntry>> stat_path(std::string_view path,
                                                                 const ssh_client::CancelToken& cancel);
  RemoteResult<std::string> home_directory();
  RemoteResult<ssh_client::RemoteListing> list_directory(std::optional<std::string> path,
                                                         const ssh_client::CancelToken& cancel);
  RemoteResult<bool> path_exists(std::string_view path);
  RemoteResult<std::vector<ssh_client::DeletePlanItem>> plan_delete(std::string_view path, bool skip_missing,
                                                                    const ssh_client::CancelToken& cancel);
  // With a mode, the permission bits of the folder being copied there.
  RemoteResult<void> create_folder(std::string_view path, std::string_view name, const ssh_client::CancelToken& cancel,
                                   std::optional<std::uint32_t> mode = std::nullopt);
  RemoteResult<void> rename(std::string_view from, std::string_view to, std::string_view new_name,
                            const ssh_client::CancelToken& cancel);
  // Folders of a folder transfer, read side by side: one result per folder, in the order given
  // (see `list_remote_folders`); a path that fails its check fails alone and is not sent.
  std::vector<ssh_client::FolderEntries> list_folders_blocking(
      const std::vector<std::string>& folders, const ssh_client::CancelToken& cancel);

  // The file operations, each with its remote path checked first.
  RemoteResult<void> upload_file(std::string local_path, std::string_view remote_path, bool replace,
                                 const ssh_client::CancelToken& cancel, ssh_client::CopyProgress progress);
  RemoteResult<void> download_file(std::string_view remote_path, std::string local_path,
                                   const ssh_client::CancelToken& cancel, ssh_client::CopyProgress progress);
  // Files moved side by side over the one SFTP link, as `upload_file` and `download_file` move
  // one: one result each, in the order given. A stop or a lost connection ends every one.
  struct FileUpload {
    std::string local_path;
    std::string remote_path;
    bool replace = false;
    ssh_client::CopyProgress progress;
  };
  struct FileDownload {
    std::string remote_path;
    std::string local_path;
    ssh_client::CopyProgress progress;
  };
  std::vector<RemoteResult<void>> upload_files(std::vector<FileUpload> files, const ssh_client::CancelToken& cancel);
  std::vector<RemoteResult<void>> download_files(std::vector<FileDownload> files,
                                                 const ssh_client::CancelToken& cancel);
  // `path_exists` of every path at once, the answers in the order of the paths.
  std::vector<RemoteResult<bool>> paths_exist(const std::vector<std::string>& paths);
  RemoteResult<void> delete_items(const std::vector<ssh_client::DeletePlanItem>& plan,
                                  const ssh_client::CancelToken& cancel, ssh_client::DeleteProgress on_removed = {});
  RemoteResult<ssh_client::RemoteTextFile> read_text(std::string_view path, std::string name,
                                                     const ssh_client::CancelToken& cancel,
                                                     ssh_client::TextProgress progress);

  // Ends the SFTP session and disconnects, each step within 1 s, then releases everything.
  // Nothing is sent when the SFTP channel is already gone. Dropping the session does the same.
  void close();

 private:
  struct Open {
    // Destroyed in reverse: the link and the connection go before the runtime they run on.
    std::unique_ptr<asio::io_context> runtime;
    std::optional<ssh_client::SshConnection> connection;
    ssh_client::SftpLink link;
  };
  RemoteFilesSession(ConnectionGuard registration, session::QueueReceiver<ControlMessage> control,
                     std::unique_ptr<Open> open)
      : registration_(std::move(registration)), control_(std::move(control)), open_(std::move(open)) {}

  // The operations run side by side in one call; every result is the call's failure when it
  // failed as a whole.
  template <class T>
  std::vector<RemoteResult<T>> run_together(std::vector<asio::awaitable<RemoteResult<T>>> operations);
  template <class T>
  RemoteResult<T> drive(asio::io_context& runtime, asio::awaitable<RemoteResult<T>> operation);
  // The control channel during a call: the error that ends it (a stop, or a probe without an
  // answer once the connection is up); never completes otherwise.
  asio::awaitable<RemoteFilesError> watch_control();

  ConnectionGuard registration_;
  session::QueueReceiver<ControlMessage> control_;
  std::unique_ptr<Open> open_;
};

template <class T>
RemoteResult<T> RemoteFilesSession::drive(asio::io_context& runtime, asio::awaitable<RemoteResult<T>> operation) {
  std::optional<RemoteResult<T>> result;
  runtime.restart();
  asio::co_spawn(
      runtime,
      [&]() -> asio::awaitable<void> {
        // The control channel first on every turn.
        auto outcome = co_await session::race(watch_control(), std::move(operation));
        if (outcome.index() == 0) {
          result.emplace(std::unexpected(std::move(std::get<0>(outcome))));
        } else {
          result.emplace(std::move(std::get<1>(outcome)));
        }
      },
      [](std::exception_ptr failure) {
        if (failure) base::fatal("remote-files operation ended with an exception");
      });
  while (!result) {
    if (runtime.run_one() == 0) runtime.restart();
  }
  return std::move(*result);
}

template <class T>
RemoteResult<T> RemoteFilesSession::run_blocking(asio::awaitable<RemoteResult<T>> operation) {
  if (!open_) return std::unexpected(RemoteFilesError{ssh_client::remote_files_errors::ConnectionLost{}});
  return drive(*open_->runtime, std::move(operation));
}

template <class T>
std::vector<RemoteResult<T>> RemoteFilesSession::run_together(std::vector<asio::awaitable<RemoteResult<T>>> operations) {
  const std::size_t count = operations.size();
  auto all = run_blocking([](std::vector<asio::awaitable<RemoteResult<T>>> each)
                              -> asio::awaitable<RemoteResult<std::vector<RemoteResult<T>>>> {
    co_return co_await session::all_together(std::move(each));
  }(std::move(operations)));
  if (!all) return std::vector<RemoteResult<T>>(count, std::unexpected(all.error()));
  return std::move(*all);
}

}  // namespace vexa::transport
