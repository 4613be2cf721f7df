// Real OpenSSH servers for tests: each Sshd runs its own sshd on a free loopback port with a
// generated host key and a configuration in a temporary folder, and stops it when dropped.
// Also the two broken servers the connect deadlines are tried against.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/commands.h"
#include "base/testing/loopback.h"
#include "base/testing/temp_dir.h"

namespace vexa::test_support {

struct SshdOptions {
  // sshd_config lines added to the defaults (key sign-in only, no PAM).
  std::vector<std::string> extra;
  bool use_pam = false;
  bool password = false;
  bool keyboard_interactive = false;
  std::optional<std::string> banner;
};

class Sshd {
 public:
  explicit Sshd(SshdOptions options = {});
  Sshd(const Sshd&) = delete;
  Sshd& operator=(const Sshd&) = delete;
  ~Sshd();

  [[nodiscard]] bool running() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_.path(); }
  // A client key (ed25519) the server accepts for the local user, with its public line.
  [[nodiscard]] std::filesystem::path client_key() const { return dir_.path() / "client_key"; }
  // The host key's public line ("ssh-ed25519 AAAA...").
  [[nodiscard]] std::string host_public_key() const;
  // A known_hosts line for this server at 127.0.0.1.
  [[nodiscard]] std::string known_hosts_line() const;
  // An OpenSSH client configuration entry "Host {alias}" that signs in as root with client_key().
  [[nodiscard]] std::string config_entry(const std::string& alias) const;
  // What the server logged.
  [[nodiscard]] std::string log() const;
  // Stops (SIGSTOP) the processes serving the open connections, and the listener too when
  // asked: their links go silent with no end, as dead links do. `resume` lets them go on.
  void pause(bool listener = false) const;
  void resume() const;
  // Kills the listener and every process serving a connection at once, as a crash of the
  // server's machine would: each connection's process has a session of its own, out of reach
  // of a signal to the listener's group. The end of the object does the same.
  void kill() const;

 private:
  TempDir dir_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

// Makes a key pair with ssh-keygen (no passphrase unless given); the private key's path.
std::filesystem::path make_key(const std::filesystem::path& folder, const std::string& name,
                               const std::string& type = "ed25519", const std::string& passphrase = "");

// The public line of a key made by make_key.
std::string public_line(const std::filesystem::path& private_key);

// A local user with a fresh random password, made (once per machine) for password and
// keyboard-interactive sign-in; one test process at a time has it (the others wait). None when
// this process cannot manage users (not root).
struct TestUser {
  std::string name;
  std::string password;
};
std::optional<TestUser> password_user();

// A listener that accepts connections and never sends a byte, or closes each one at once.
class BrokenServer {
 public:
  enum class Kind { Silent, ClosesAtOnce };
  explicit BrokenServer(Kind kind);
  BrokenServer(const BrokenServer&) = delete;
  BrokenServer& operator=(const BrokenServer&) = delete;
  ~BrokenServer();
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> held_;
  std::thread thread_;
};

}  // namespace vexa::test_support
