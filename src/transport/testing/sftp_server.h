// A real OpenSSH server with its internal SFTP for remote-files tests: its own sshd on a
// loopback port, the SSH services of a temporary home that trust its host key, targets that
// sign in with its client key, and a folder to work in. The server runs on this machine, so
// the test reads and writes the "remote" files directly to set up and check.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "base/process_table.h"
#include "base/testing/temp_dir.h"
#include "ssh_client/testing/sshd.h"
#include "transport/remote_files_session.h"
#include "transport/ssh_services.h"

namespace vexa::test_support {

class SftpServer {
 public:
  explicit SftpServer(SshdOptions options = {}) : sshd_(std::move(options)) {
    home_.write(".ssh/known_hosts", sshd_.known_hosts_line() + "\n");
    services_ = transport::SshServices::create_with_home(home_.path(), "root", [](transport::SshEvent) {});
    // Other users may work below it too, and sign in: sshd reads the keys as the user.
    ::chmod(files_.path().c_str(), 0755);
    ::chmod(sshd_.dir().c_str(), 0755);
    ::chmod((sshd_.dir() / "authorized_keys").c_str(), 0644);
  }

  [[nodiscard]] bool running() const { return sshd_.running(); }
  [[nodiscard]] const std::shared_ptr<transport::SshServices>& services() const { return services_; }
  [[nodiscard]] Sshd& sshd() { return sshd_; }
  // The folder to work in; remote paths below it are the same on the server.
  [[nodiscard]] const std::filesystem::path& files() const { return files_.path(); }
  [[nodiscard]] std::string remote(const std::string& relative) const { return (files_.path() / relative).string(); }

  [[nodiscard]] ssh_client::SshTarget target(const std::string& user = "root") const {
    ssh_client::SshTarget target;
    target.host = "127.0.0.1";
    target.port = sshd_.port();
    target.user = user;
    std::ifstream in(sshd_.client_key());
    std::stringstream key;
    key << in.rdbuf();
    std::vector<ssh_client::SshAuthMethod> methods;
    methods.push_back({ssh_client::AuthPrivateKey{ssh_client::SecretString(key.str()), std::nullopt}});
    target.auth = {ssh_client::AuthSequence{std::move(methods)}};
    return target;
  }

  // Kills the server's processes for its connections (by their parent, the listening sshd), as
  // a network failure would end them.
  void kill_connections() const {
    const auto processes = base::list_processes();
    if (!processes) return;
    for (const base::ProcessRecord& process : *processes) {
      if (process.parent == sshd_.pid()) ::kill(process.pid, SIGKILL);
    }
  }

  // A local user without privileges that signs in with the server's client key, made once per
  // machine; none when this process cannot make users.
  static std::optional<std::string> unprivileged_user() {
    static const std::optional<std::string> user = []() -> std::optional<std::string> {
      const std::string name = "vexa-sftp-test";
      if (::geteuid() != 0) return std::nullopt;
      if (run("id -u " + name + " >/dev/null 2>&1") != 0 &&
          run("useradd --system --no-create-home --home-dir /nonexistent --shell /bin/sh " + name +
              " >/dev/null 2>&1") != 0) {
        return std::nullopt;
      }
      // No password at all rather than a locked one: sshd turns locked accounts away.
      if (run("usermod -p '*' " + name + " >/dev/null 2>&1") != 0) return std::nullopt;
      return name;
    }();
    return user;
  }

  [[nodiscard]] std::expected<transport::RemoteFilesSession, ssh_client::RemoteFilesError> open(
      const std::string& user = "root") const {
    return transport::RemoteFilesSession::open(services_, target(user));
  }

 private:
  Sshd sshd_;
  TempDir home_;
  TempDir files_;
  std::shared_ptr<transport::SshServices> services_;
};

}  // namespace vexa::test_support
