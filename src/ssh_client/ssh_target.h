// SshTarget: the self-contained connection plan of one server (host, user, port, the ordered
// sign-in methods with key files already read, and the jump host it is reached through). It is
// moved into the connecting thread; dropping it zero-fills every secret it holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ssh_client/keepalive_settings.h"
#include "ssh_client/secret.h"

namespace vexa::ssh_client {

struct SshAuthMethod;

struct AuthNone {};
struct AuthKeyboardInteractive {
  SecretString secret;
};
struct AuthPassword {
  SecretString secret;
};
struct AuthPrivateKey {
  SecretString key_text;  // the whole content of the key file
  std::optional<SecretString> passphrase;
};
struct AuthAgent {};
struct AuthSequence {
  std::vector<SshAuthMethod> methods;
};

struct SshAuthMethod {
  std::variant<AuthNone, AuthKeyboardInteractive, AuthPassword, AuthPrivateKey, AuthAgent,
               AuthSequence>
      kind;
};

struct SshTarget {
  std::string host;  // trimmed, never empty
  std::string user;  // trimmed, never empty
  std::uint16_t port = 22;
  std::optional<std::string> name;     // display name (the alias)
  std::optional<std::string> command;  // a remote command in place of a shell
  std::uint64_t server_id = 0;
  SshAuthMethod auth;
  // The server's saved secret is still to be read from where saved servers keep theirs (by the
  // name), by the connect off the UI thread; `auth` then gains the methods that use it.
  bool secret_saved_elsewhere = false;
  std::chrono::nanoseconds connect_timeout = std::chrono::seconds(15);
  KeepaliveSettings keepalive;
  std::unique_ptr<SshTarget> jump;  // the host this one is reached through
};

// The user, "@", the host, ":" and the port; the user and "@" only when the trimmed user is not
// empty. The port is always written, 22 included.
[[nodiscard]] std::string ssh_endpoint_label(const SshTarget& target);
[[nodiscard]] std::string ssh_endpoint_label(std::string_view user, std::string_view host,
                                             std::uint16_t port);

// A deep copy with its own secrets and jump chain, for a second thread that consumes a plan.
[[nodiscard]] SshTarget copy_target(const SshTarget& target);

// The 64-bit FNV-1a hash of an alias: the id of a saved server.
[[nodiscard]] std::uint64_t server_id_of(std::string_view alias);

}  // namespace vexa::ssh_client
