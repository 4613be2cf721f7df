// Opening the SFTP link and a listing's own SFTP channel on a signed-in connection.
#include "ssh_client/sftp_link.h"

#include "ssh_client/channel_stream.h"
#include "ssh_client/connection.h"
#include "ssh_client/link_stream.h"
#include "ssh_client/session_channel.h"
#include "ssh_client/sftp_file.h"

namespace vexa::ssh_client {

namespace {

namespace errors = remote_files_errors;

// The version exchange (and, when negotiating, the limits request) over a new stream.
asio::awaitable<RemoteResult<std::shared_ptr<sftp::Client>>> start_client(std::unique_ptr<ByteStream> stream,
                                                                          bool negotiate) {
  sftp::ClientSettings settings;
  settings.negotiate = negotiate;
  auto client = co_await sftp::Client::start(std::move(stream), settings);
  if (!client) co_return std::unexpected(sftp_error_to_remote(client.error()));
  co_return std::move(*client);
}

asio::awaitable<RemoteResult<SftpLink>> open_client(SshConnection& connection, bool negotiate) {
  auto channel = co_await request_sftp_subsystem(connection);
  if (!channel) co_return std::unexpected(channel.error());
  CancelToken lost = channel->lost;
  auto client = co_await run_guarded(start_client(std::move(channel->stream), negotiate), lost);
  if (!client) co_return std::unexpected(client.error());
  co_return SftpLink{std::move(*client), std::move(lost)};
}

}  // namespace

asio::awaitable<RemoteResult<SftpChannelStream>> request_sftp_subsystem(SshConnection& connection) {
  auto channel = co_await open_session_channel(connection);
  if (!channel) {
    // A connection that ended under the request is lost, whatever the SSH library's words for it.
    if (!connection_alive(connection.io())) co_return std::unexpected(RemoteFilesError{errors::ConnectionLost{}});
    co_return std::unexpected(RemoteFilesError{errors::Ssh{std::move(channel.error())}});
  }
  // libssh waits for the server's answer to the request; a refusal is known at once.
  SessionIo& io = connection.io();
  const int rc = co_await io.drive([&] {
    return channel->get() != nullptr ? libssh().ssh_channel_request_subsystem(channel->get(), "sftp") : SSH_ERROR;
  });
  if (rc != SSH_OK) co_return std::unexpected(RemoteFilesError{errors::SftpUnavailable{}});
  CancelToken lost;
  // A window that holds every read a download keeps in flight: with libssh's own the server
  // stops after 1.28 MB until the reads have caught up and the adjust reached it.
  constexpr auto kWindow = static_cast<std::uint32_t>(sftp::kInFlightBytes);
  auto stream = make_link_stream(
      make_channel_stream(connection.shared_io(), std::move(*channel), kWindow), lost);
  co_return SftpChannelStream{std::move(stream), std::move(lost)};
}

asio::awaitable<RemoteResult<SftpLink>> open_sftp_link_on(SshConnection& connection) {
  co_return co_await open_client(connection, true);
}

asio::awaitable<RemoteResult<RawSftpChannel>> open_raw_sftp_session(SshConnection& connection) {
  auto opened = co_await open_client(connection, false);
  if (!opened) co_return std::unexpected(opened.error());
  co_return RawSftpChannel{std::move(opened->session), std::move(opened->lost)};
}

}  // namespace vexa::ssh_client
