// The remote-files session of an SFTP bench on its local sshd; none, with the reason on standard
// error, when the server did not start or would not take the session.
#pragma once

#include <cstdio>
#include <optional>

#include "transport/remote_files_session.h"
#include "transport/testing/sftp_server.h"

namespace vexa::bench {

inline std::optional<transport::RemoteFilesSession> open_sftp_peer(
    test_support::SftpServer& server) {
  if (!server.running()) {
    std::fprintf(stderr, "sshd did not start\n%s\n", server.sshd().log().c_str());
    return std::nullopt;
  }
  auto opened = server.open();
  if (!opened) {
    std::fprintf(stderr, "no session (code %d)\n", opened.error().code());
    return std::nullopt;
  }
  return std::move(*opened);
}

}  // namespace vexa::bench
