// SftpLink: the SFTP side of one remote-files connection: the client session after its version
// exchange, shared by the session's operations, and the channel's lost signal. A folder listing
// opens a second, bare SFTP channel of its own (RawSftpChannel). Remote-file work is raced
// against the lost signal with `run_guarded`, the work first.
#pragma once

#include <asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <utility>

#include "session/async.h"
#include "ssh_client/byte_stream.h"
#include "ssh_client/cancel_token.h"
#include "ssh_client/cancel_wait.h"
#include "ssh_client/remote_files_error.h"
#include "ssh_client/remote_result.h"
#include "ssh_client/sftp_client.h"

namespace vexa::ssh_client {

struct SftpLink {
  std::shared_ptr<sftp::Client> session;
  CancelToken lost;  // cancelled by the channel's stream when it ends or fails; never reset
};

// A listing's own SFTP channel; it ends when the listing drops it.
struct RawSftpChannel {
  std::shared_ptr<sftp::Client> session;
  CancelToken lost;
};

class SshConnection;

// The byte stream of a new channel on the "sftp" subsystem and the channel's lost signal.
struct SftpChannelStream {
  std::unique_ptr<ByteStream> stream;
  CancelToken lost;
};

// Opens a session channel and asks for the "sftp" subsystem on it. A channel that cannot be
// opened is the SSH error; a subsystem that cannot be had is SftpUnavailable.
asio::awaitable<RemoteResult<SftpChannelStream>> request_sftp_subsystem(SshConnection& connection);

// The SFTP side of a signed-in connection: the subsystem, the version exchange with the
// extension flags and the limits, all guarded by the new channel's lost signal.
asio::awaitable<RemoteResult<SftpLink>> open_sftp_link_on(SshConnection& connection);

// A second, bare SFTP channel on the connection for one folder listing.
asio::awaitable<RemoteResult<RawSftpChannel>> open_raw_sftp_session(SshConnection& connection);

// The work's own result, or ConnectionLost when the lost signal fires first (the work is then
// dropped with whatever request it had outstanding).
template <class T>
asio::awaitable<RemoteResult<T>> run_guarded(asio::awaitable<RemoteResult<T>> work, CancelToken lost) {
  auto outcome = co_await session::race(std::move(work), cancelled(lost));
  if (outcome.index() == 1) co_return std::unexpected(RemoteFilesError{remote_files_errors::ConnectionLost{}});
  co_return std::move(std::get<0>(outcome));
}

}  // namespace vexa::ssh_client
