// Opening, using and closing a remote-files session.
#include "transport/remote_files_session.h"

#include <chrono>

#include "base/fatal.h"
#include "ssh_client/cancel_wait.h"
#include "transport/ssh_services.h"

namespace vexa::transport {

namespace {

using namespace std::chrono_literals;
namespace errors = ssh_client::remote_files_errors;

// Each step of a close, and the runtime's wind-down, is bounded by this.
constexpr auto kCloseStep = 1s;

// The label the registry entry is made with: the target's own name when it has one, otherwise a
// label built from its endpoint.
std::string session_label(const ssh_client::SshTarget& target) {
  return target.name ? *target.name : ssh_client::ssh_endpoint_label(target);
}

RemoteFilesError invalid_path(ssh_client::PathError reason) { return {errors::InvalidPath{reason}}; }

// A file of a batch whose path failed its check: it fails alone.
template <class T>
asio::awaitable<RemoteResult<T>> failed_with(RemoteFilesError error) {
  // An awaitable does not start until it is awaited, so this one can stand in a batch beside real
  // operations and fill its place with the error.
  co_return std::unexpected(std::move(error));
}

// Lets the runtime run what is ready (pumps and tasks unwinding), at most a second. Waits that
// are left (timers of tasks that outlive their owner) go with the runtime.
void wind_down(asio::io_context& runtime) {
  const auto deadline = std::chrono::steady_clock::now() + kCloseStep;
  // A context that ran out of work stays stopped, and poll would then return 0 at once without
  // running anything; restart clears that state.
  runtime.restart();
  // poll never waits: it runs the handlers that are ready and returns their count. A count of 0
  // ends the loop early, even with timers still pending, so the deadline matters only while new
  // work keeps turning up.
  while (runtime.poll() > 0 && std::chrono::steady_clock::now() < deadline) {
  }
}

}  // namespace

// The target is held by reference across the awaits, so it must outlive this coroutine; `open`
// ensures that by blocking until the result is there. A sign-in failure is wrapped as an Ssh
// error, while a failure to open the link is already a RemoteFilesError and passes through. In
// that second case the new connection is dropped with the coroutine's frame.
asio::awaitable<RemoteResult<std::pair<ssh_client::SshConnection, ssh_client::SftpLink>>>
open_sftp_link(std::shared_ptr<SshServices> services, const ssh_client::SshTarget& target,
               ServerBanner banner) {
  auto connection = co_await connect_and_authenticate(std::move(services), target, banner);
  if (!connection) co_return std::unexpected(RemoteFilesError{errors::Ssh{std::move(connection.error())}});
  auto link = co_await ssh_client::open_sftp_link_on(*connection);
  if (!link) co_return std::unexpected(link.error());
  co_return std::pair{std::move(*connection), std::move(*link)};
}

// Registers the session before it connects, so a stop request can already reach it during the
// sign-in. `open_` is set only once both the connection and the link exist; until then `is_open`
// is false and `watch_control` merely holds the control channel. A failure at any point returns
// the error, and the registration goes with the local session.
std::expected<RemoteFilesSession, RemoteFilesError> RemoteFilesSession::open(
    std::shared_ptr<SshServices> services, const ssh_client::SshTarget& target,
    ssh_client::CancelToken cancel, ServerBanner banner) {
  auto open = std::make_unique<Open>();
  open->runtime = std::make_unique<asio::io_context>(1);
  auto [sender, receiver] = session::make_unbounded<ControlMessage>();
  // `services` is still needed here, so it may only be moved into the opening coroutine further
  // down.
  auto registration =
      services->connections()->register_connection(std::move(sender), session_label(target), FilesConnection{});
  // Built with a null `open_`, because `drive` needs the session's control channel before there is
  // a connection. That is also why the runtime is passed to `drive` explicitly.
  RemoteFilesSession session(std::move(registration), std::move(receiver), nullptr);

  using Opened = std::pair<ssh_client::SshConnection, ssh_client::SftpLink>;
  // Captures nothing: the services and the token are parameters by value and so live in the
  // coroutine's frame. Only the target is a reference, to the caller's object.
  auto opening = [](std::shared_ptr<SshServices> s, const ssh_client::SshTarget& t,
                    ssh_client::CancelToken c,
                    ServerBanner b) -> asio::awaitable<RemoteResult<Opened>> {
    auto outcome =
        co_await session::race(open_sftp_link(std::move(s), t, b), ssh_client::cancelled(c));
    // Index 1 is the cancel token winning the race, index 0 the opening itself. A stop through the
    // control channel ends `drive` with the same Canceled error, so the caller sees no difference
    // between the two.
    if (outcome.index() == 1) co_return std::unexpected(RemoteFilesError{errors::Canceled{}});
    co_return std::move(std::get<0>(outcome));
  };
  auto opened = session.drive(*open->runtime,
                              opening(std::move(services), target, std::move(cancel), banner));
  if (!opened) {
    // Runs while the session and the runtime both still exist, since the tasks that unwind here
    // may refer to the session's control channel.
    wind_down(*open->runtime);
    return std::unexpected(std::move(opened.error()));
  }
  open->connection.emplace(std::move(opened->first));
  open->link = std::move(opened->second);
  // From here on `run_blocking` accepts work and `watch_control` answers probes over the
  // connection.
  session.open_ = std::move(open);
  return session;
}

// Moving leaves the source's `open_` null, so the `close` in its destructor returns at once and
// the connection stays up for the new owner. The Open record is on the heap and does not change
// its address.
RemoteFilesSession::RemoteFilesSession(RemoteFilesSession&& other) noexcept
    : registration_(std::move(other.registration_)),
      control_(std::move(other.control_)),
      open_(std::move(other.open_)) {}

ssh_client::RawChannelOpener RemoteFilesSession::raw_opener() const {
  // Points into the heap-held Open record, so the opener stays valid when the session object is
  // moved, but must not be used after `close`. The session must be open when this is called.
  ssh_client::SshConnection* connection = &*open_->connection;
  return [connection] { return ssh_client::open_raw_sftp_session(*connection); };
}

// Takes about 3 s at worst: 1 s to end the SFTP session, 1 s to disconnect and 1 s to wind down. A
// second call, or a call on a moved-from session, does nothing.
void RemoteFilesSession::close() {
  if (!open_) return;
  // With `open_` emptied first, `watch_control` only holds the control channel during the goodbye
  // and does not probe a connection that is being taken down. `run_blocking` would now refuse,
  // hence the direct use of `drive` below.
  std::unique_ptr<Open> open = std::move(open_);
  asio::io_context& runtime = *open->runtime;
  if (!open->link.lost.is_cancelled()) {
    auto goodbye = [](Open& o) -> asio::awaitable<RemoteResult<void>> {
      // The outcome of each step is ignored, so the disconnect is still tried when ending the SFTP
      // session failed or timed out.
      co_await session::with_timeout(o.link.session->end_session(kCloseStep), kCloseStep);
      co_await session::with_timeout(ssh_client::disconnect_connection(*o.connection), kCloseStep);
      o.link = {};
      o.connection.reset();
      co_return RemoteResult<void>{};
    };
    drive(runtime, goodbye(*open));
  }
  // Covers the cases where the goodbye was skipped or a stop request ended it early; after a full
  // goodbye both lines change nothing. The link goes before the connection it runs on.
  open->link = {};
  open->connection.reset();
  wind_down(runtime);
  // Coroutines still suspended are destroyed with the runtime. They may refer to `control_`, so
  // that member is replaced only afterwards.
  open.reset();
  // The registry entry goes, and with it the registry's end of the control channel.
  { ConnectionGuard gone(std::move(registration_)); }
  control_ = session::QueueReceiver<ControlMessage>();
}

// `drive` races this against the operation, so whatever it returns becomes the result of the whole
// call.
asio::awaitable<RemoteFilesError> RemoteFilesSession::watch_control() {
  // While opening and closing there is no connection to probe.
  if (!open_ || !open_->connection) {
    co_await hold_session(control_);
    co_return RemoteFilesError{errors::Canceled{}};
  }
  const ControlEnd end = co_await serve_control(open_->connection->shared_io(), control_);
  // Only a stop counts as canceled; every other end of the control service is reported as a lost
  // connection.
  if (end == ControlEnd::Stop) co_return RemoteFilesError{errors::Canceled{}};
  co_return RemoteFilesError{errors::ConnectionLost{}};
}

// The pattern of most methods below: a path that fails its check returns InvalidPath before the
// runtime is touched, and it is the checked path that is sent.
RemoteResult<std::optional<ssh_client::RemoteEntry>> RemoteFilesSession::stat_path(
    std::string_view path, const ssh_client::CancelToken& cancel) {
  auto checked = ssh_client::check_remote_path(path);
  if (!checked) return std::unexpected(invalid_path(checked.error()));
  return run_blocking(ssh_client::sftp_stat_path(link(), std::move(*checked), cancel));
}

RemoteResult<std::string> RemoteFilesSession::home_directory() {
  return run_blocking(ssh_client::sftp_home_directory(link()));
}

RemoteResult<ssh_client::RemoteListing> RemoteFilesSession::list_directory(std::optional<std::string> path,
                                                                          const ssh_client::CancelToken& cancel) {
  return run_blocking(ssh_client::sftp_list_directory(raw_opener(), link(), std::move(path), cancel));
}

// Takes no cancel token, so apart from its own end only the control channel can cut this call
// short.
RemoteResult<bool> RemoteFilesSession::path_exists(std::string_view path) {
  auto checked = ssh_client::check_remote_path(path);
  if (!checked) return std::unexpected(invalid_path(checked.error()));
  return run_blocking(ssh_client::remote_path_exists(link(), std::move(*checked)));
}

// The items have the form `delete_items` takes, and that method checks their paths again before it
// starts.
RemoteResult<std::vector<ssh_client::DeletePlanItem>> RemoteFilesSession::plan_delete(
    std::string_view path, bool skip_missing, const ssh_client::CancelToken& cancel) {
  auto checked = ssh_client::check_remote_path(path);
  if (!checked) return std::unexpected(invalid_path(checked.error()));
  return run_blocking(ssh_client::plan_remote_delete(link(), std::move(*checked), skip_missing, cancel));
}

// The name is only checked; what gets created is decided by the path alone. A name error is
// returned as it comes, while a path error needs wrapping in InvalidPath.
RemoteResult<void> RemoteFilesSession::create_folder(std::string_view path, std::string_view name,
                                                     const ssh_client::CancelToken& cancel,
                                                     std::optional<std::uint32_t> mode) {
  auto checked = ssh_client::check_remote_path(path);
  if (!checked) return std::unexpected(invalid_path(checked.error()));
  if (auto ok = ssh_client::check_remote_name(name); !ok) return std::unexpected(ok.error());
  return run_blocking(ssh_client::sftp_create_folder(link(), std::move(*checked), cancel, mode));
}

// Checks the old path, the new path and then the new name, and reports the first failure. As in
// `create_folder`, the name itself is not sent.
RemoteResult<void> RemoteFilesSession::rename(std::string_view from, std::string_view to, std::string_view new_name,
                                              const ssh_client::CancelToken& cancel) {
  auto checked_from = ssh_client::check_remote_path(from);
  if (!checked_from) return std::unexpected(invalid_path(checked_from.error()));
  auto checked_to = ssh_client::check_remote_path(to);
  if (!checked_to) return std::unexpected(invalid_path(checked_to.error()));
  if (auto ok = ssh_client::check_remote_name(new_name); !ok) return std::unexpected(ok.error());
  return run_blocking(ssh_client::sftp_rename(link(), std::move(*checked_from), std::move(*checked_to), cancel));
}

std::vector<ssh_client::FolderEntries> RemoteFilesSession::list_folders_blocking(
    const std::vector<std::string>& folders, const ssh_client::CancelToken& cancel) {
  std::vector<ssh_client::FolderEntries> results(folders.size());
  std::vector<std::string> sent;
  // Maps each position in `sent` back to its position in `folders`. With three folders of which
  // the second is invalid, `sent` holds two paths and `sent_index` is {0, 2}, so the second
  // listing lands in results[2].
  std::vector<std::size_t> sent_index;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    auto checked = ssh_client::check_remote_path(folders[i]);
    if (!checked) {
      results[i] = std::unexpected(invalid_path(checked.error()));
      continue;
    }
    sent.push_back(std::move(*checked));
    sent_index.push_back(i);
  }
  if (sent.empty()) return results;
  auto listed =
      run_blocking(ssh_client::list_remote_folders(raw_opener(), link(), std::move(sent), cancel));
  for (std::size_t j = 0; j < sent_index.size(); ++j) {
    // When the call fails as a whole, each folder that was sent gets a copy of that error, while
    // folders with an invalid path keep their own.
    results[sent_index[j]] = listed ? std::move((*listed)[j])
                                    : ssh_client::FolderEntries(std::unexpected(listed.error()));
  }
  return results;
}

RemoteResult<void> RemoteFilesSession::upload_file(std::string local_path, std::string_view remote_path, bool replace,
                                                   const ssh_client::CancelToken& cancel,
                                                   ssh_client::CopyProgress progress) {
  auto checked = ssh_client::check_remote_path(remote_path);
  if (!checked) return std::unexpected(invalid_path(checked.error()));
  return run_blocking(ssh_client::upload_local_file(link(), std::move(local_path), std::move(*checked), replace,
                                                    cancel, std::move(progress)));
}

RemoteResult<void> RemoteFilesSession::download_file(std::string_view remote_path, std::string local_path,
                                                     const ssh_client::CancelToken& cancel,
                                                     ssh_client::CopyProgress progress) {
  auto checked = ssh_client::check_remote_path(remote_path);
  if (!checked) return std::unexpected(invalid_path(checked.error()));
  return run_blocking(ssh_client::download_remote_file(link(), std::move(*checked), std::move(local_path), cancel,
                                                       std::move(progress)));
}

// Builds one operation per file in the order given, with `failed_with` in the place of a file
// whose path is invalid, so result i belongs to file i. Nothing runs until `run_together`. If the
// call fails as a whole, every result is that failure, including those of files with invalid
// paths.
std::vector<RemoteResult<void>> RemoteFilesSession::upload_files(std::vector<FileUpload> files,
                                                                 const ssh_client::CancelToken& cancel) {
  std::vector<asio::awaitable<RemoteResult<void>>> operations;
  for (auto& file : files) {
    auto checked = ssh_client::check_remote_path(file.remote_path);
    operations.push_back(checked ? ssh_client::upload_local_file(link(), std::move(file.local_path), std::move(*checked),
                                                                 file.replace, cancel, std::move(file.progress))
                                 : failed_with<void>(invalid_path(checked.error())));
  }
  return run_together(std::move(operations));
}

std::vector<RemoteResult<void>> RemoteFilesSession::download_files(std::vector<FileDownload> files,
                                                                   const ssh_client::CancelToken& cancel) {
  std::vector<asio::awaitable<RemoteResult<void>>> operations;
  for (auto& file : files) {
    auto checked = ssh_client::check_remote_path(file.remote_path);
    operations.push_back(checked ? ssh_client::download_remote_file(link(), std::move(*checked),
                                                                    std::move(file.local_path), cancel,
                                                                    std::move(file.progress))
                                 : failed_with<void>(invalid_path(checked.error())));
  }
  return run_together(std::move(operations));
}

// The operations are made as in `upload_files`, so an invalid path takes up its own slot and the
// other answers keep their positions.
std::vector<RemoteResult<bool>> RemoteFilesSession::paths_exist(const std::vector<std::string>& paths) {
  std::vector<asio::awaitable<RemoteResult<bool>>> operations;
  for (const auto& path : paths) {
    auto checked = ssh_client::check_remote_path(path);
    operations.push_back(checked ? ssh_client::remote_path_exists(link(), std::move(*checked))
                                 : failed_with<bool>(invalid_path(checked.error())));
  }
  return run_together(std::move(operations));
}

RemoteResult<void> RemoteFilesSession::delete_items(const std::vector<ssh_client::DeletePlanItem>& plan,
                                                    const ssh_client::CancelToken& cancel,
                                                    ssh_client::DeleteProgress on_removed) {
  // All paths are checked before anything is removed: if the last of three items is invalid, the
  // first two are left in place too.
  for (const auto& item : plan) {
    if (auto checked = ssh_client::check_remote_path(item.path); !checked) {
      return std::unexpected(invalid_path(checked.error()));
    }
  }
  return run_blocking(ssh_client::delete_remote_items(link(), plan, cancel, std::move(on_removed)));
}

RemoteResult<ssh_client::RemoteTextFile> RemoteFilesSession::read_text(std::string_view path, std::string name,
                                                                      const ssh_client::CancelToken& cancel,
                                                                      ssh_client::TextProgress progress) {
  auto checked = ssh_client::check_remote_path(path);
  if (!checked) return std::unexpected(invalid_path(checked.error()));
  return run_blocking(
      ssh_client::read_remote_text_file(link(), std::move(*checked), std::move(name), cancel, std::move(progress)));
}

}  // namespace vexa::transport
