// The remote-files session of an SFTP bench on its local sshd; none, with the reason on standard
// error, when the server did not start or would not take the session. OpenSSH's own client run
// against the same server.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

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

// Seconds of one OpenSSH `sftp` batch run (connect included), negative when it failed.
inline double openssh_sftp(test_support::SftpServer& server, const std::filesystem::path& known_hosts,
                           const std::string& command) {
  const std::filesystem::path batch = server.sshd().dir() / "batch";
  std::ofstream(batch) << command << "\n";
  const std::string line = "sftp -q -b " + batch.string() + " -F /dev/null -o UserKnownHostsFile=" +
                           known_hosts.string() + " -o StrictHostKeyChecking=yes -o BatchMode=yes -i " +
                           server.sshd().client_key().string() + " -P " + std::to_string(server.sshd().port()) +
                           " root@127.0.0.1 >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(line.c_str());
  const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? taken : -1;
}

}  // namespace vexa::bench
