// Target resolution: one alias's configuration turned into an SshTarget: host, user, port, the
// sign-in methods in the order they are tried (key files read into memory, a remembered secret
// applied, a saved one marked for the connect to read), the keepalives and, for ProxyJump, the chain of jump hosts, each a complete target
// of its own.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ssh_client/ssh_target.h"
#include "transport/openssh_config.h"
#include "transport/secret_cache.h"

namespace vexa::transport {

// Key files larger than this are not read (keys are a few kilobytes).
inline constexpr std::size_t kKeyFileLimit = 1 << 20;

// Resolves the alias's settings; `given_jump` replaces the alias's own ProxyJump. Errors are
// texts for the user.
[[nodiscard]] std::expected<ssh_client::SshTarget, std::string> resolve_ssh_target(
    const SecretCache& secrets, const ConfigContext& context, const HostConfig& host,
    std::unique_ptr<ssh_client::SshTarget> given_jump, int depth);

// Adds the methods that use the server's secret, in the order they are tried: after each key
// file without a passphrase the same key with the secret as its passphrase, then the secret as
// the password and as the keyboard-interactive answer. A "none" that stood for no method goes.
void add_secret_methods(std::vector<ssh_client::SshAuthMethod>& methods, const ssh_client::SecretString& secret);

// The fields of a target before validation; unset ones are missing.
struct TargetBuilder {
  std::optional<std::string> host;
  std::string user;
  std::uint16_t port = 22;
  std::optional<std::string> name;
  std::optional<std::string> command;
  std::uint64_t server_id = 0;
  std::optional<ssh_client::SshAuthMethod> auth;
  std::unique_ptr<ssh_client::SshTarget> jump;
  ssh_client::KeepaliveSettings keepalive;
  bool secret_saved_elsewhere = false;
};

enum class ProfileError {
  NoAuthMethod,
  HostMissing,
  UserMissing,
  PortZero,
  ControlCharacters,
  PasswordMissing,
  PrivateKeyMissing,
};

// Checks the builder; host and user are stored trimmed.
[[nodiscard]] std::expected<ssh_client::SshTarget, ProfileError> validate_ssh_target(
    TargetBuilder builder);

// The English text of a profile error.
[[nodiscard]] std::string_view profile_error_text(ProfileError error);

// One ProxyJump hop text split into user, host and port text ("ssh://" dropped, the last "@"
// before the host, "[...]" around an address with colons). The error is the user text.
struct JumpHop {
  std::optional<std::string> user;
  std::string host;
  std::optional<std::string> port;
};
[[nodiscard]] std::expected<JumpHop, std::string> parse_jump_hop(std::string_view text);

}  // namespace vexa::transport
