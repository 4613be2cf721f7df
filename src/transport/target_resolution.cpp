// Target resolution: jump chains first (each hop resolved with the configuration of its own
// host), then the sign-in list, then validation.
#include "transport/target_resolution.h"

#include <algorithm>

#include "base/text.h"
#include "ssh_client/secret_file.h"
#include "ssh_client/text_rules.h"

namespace vexa::transport {

using ssh_client::AuthAgent;
using ssh_client::AuthKeyboardInteractive;
using ssh_client::AuthNone;
using ssh_client::AuthPassword;
using ssh_client::AuthPrivateKey;
using ssh_client::AuthSequence;
using ssh_client::SecretString;
using ssh_client::SshAuthMethod;
using ssh_client::SshTarget;

namespace {

// Deeper chains are taken for loops: ProxyJump entries that refer back to each other.
constexpr int kMaxJumpDepth = 7;

// The methods without the server's secret; the secret's come in with add_secret_methods.
std::vector<SshAuthMethod> sign_in_methods(const ConfigContext& context, const HostConfig& host) {
  std::vector<SshAuthMethod> methods;
  if (!host.identities_only) methods.push_back({AuthAgent{}});
  std::vector<std::filesystem::path> files;
  if (!host.identity_files.empty()) {
    files.assign(host.identity_files.begin(), host.identity_files.end());
  } else {
    for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) files.push_back(context.ssh_dir / name);
  }
  for (const auto& file : files) {
    std::optional<SecretString> key = ssh_client::read_secret_file(file, kKeyFileLimit);
    if (key) methods.push_back({AuthPrivateKey{std::move(*key), std::nullopt}});
  }
  return methods;
}

// The configuration's keepalives over the client's own where it says nothing.
ssh_client::KeepaliveSettings keepalive_of(const HostConfig& host) {
  ssh_client::KeepaliveSettings settings;
  if (host.server_alive_interval) settings.interval = *host.server_alive_interval;
  if (host.server_alive_count_max) settings.count_max = *host.server_alive_count_max;
  return settings;
}

}  // namespace

void add_secret_methods(std::vector<SshAuthMethod>& methods, const SecretString& secret) {
  std::erase_if(methods, [](const SshAuthMethod& method) { return std::holds_alternative<AuthNone>(method.kind); });
  std::vector<SshAuthMethod> with;
  for (SshAuthMethod& method : methods) {
    std::optional<SecretString> key_text;
    if (const auto* key = std::get_if<AuthPrivateKey>(&method.kind); key != nullptr && !key->passphrase) {
      key_text = key->key_text.copy();
    }
    with.push_back(std::move(method));
    if (key_text) with.push_back({AuthPrivateKey{std::move(*key_text), secret.copy()}});
  }
  with.push_back({AuthPassword{secret.copy()}});
  with.push_back({AuthKeyboardInteractive{secret.copy()}});
  methods = std::move(with);
}

std::expected<JumpHop, std::string> parse_jump_hop(std::string_view text) {
  if (text.size() > 5 && text.starts_with("ssh://")) text.remove_prefix(6);
  JumpHop hop;
  if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
    hop.user = std::string(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      return std::unexpected(base::text_string(base::TextId::AddressNeedsHost));
    }
    hop.host = std::string(text.substr(1, close - 1));
    const std::string_view after = text.substr(close + 1);
    if (after.starts_with(':')) hop.port = std::string(after.substr(1));
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    const std::size_t colon = text.find(':');
    hop.host = std::string(text.substr(0, colon));
    hop.port = std::string(text.substr(colon + 1));
  } else {
    hop.host = std::string(text);
  }
  return hop;
}

std::expected<SshTarget, std::string> resolve_ssh_target(const SecretCache& secrets,
                                                         const ConfigContext& context,
                                                         const HostConfig& host,
                                                         std::unique_ptr<SshTarget> given_jump,
                                                         int depth) {
  std::unique_ptr<SshTarget> jump = std::move(given_jump);
  // Reaching the HostName directly could reach another machine than the one meant.
  if (!jump && host.proxy_command) {
    return std::unexpected(base::text_format(base::TextId::ProxyCommandNotRun, {{"host", host.alias}}));
  }
  if (!jump && !host.proxy_jump.empty()) {
    if (depth > kMaxJumpDepth) return std::unexpected(base::text_string(base::TextId::JumpHostLoop));
    std::unique_ptr<SshTarget> previous;
    for (const std::string& text : host.proxy_jump) {
      auto hop = parse_jump_hop(text);
      if (!hop) return std::unexpected(std::move(hop.error()));
      HostConfig hop_config = apply_config_block(context, hop->host);
      if (hop->user) hop_config.user = *hop->user;
      if (hop->port) {
        const auto port = parse_config_port(*hop->port);
        if (!port) return std::unexpected(base::text_string(base::TextId::PortRange));
        hop_config.port = *port;
      }
      auto resolved = resolve_ssh_target(secrets, context, hop_config, std::move(previous), depth + 1);
      if (!resolved) return std::unexpected(std::move(resolved.error()));
      previous = std::make_unique<SshTarget>(std::move(*resolved));
    }
    jump = std::move(previous);
  }

  TargetBuilder builder;
  builder.host = host.hostname;
  builder.user = host.user;
  builder.port = host.port;
  std::vector<SshAuthMethod> methods = sign_in_methods(context, host);
  // Only the memory is read here, as resolution runs on the UI thread too; the connect reads
  // the store.
  if (auto secret = secrets.remembered_secret(ssh_client::server_id_of(host.alias))) {
    add_secret_methods(methods, *secret);
  } else {
    builder.secret_saved_elsewhere = secrets.has_store();
  }
  if (methods.empty()) methods.push_back({AuthNone{}});
  builder.auth = SshAuthMethod{AuthSequence{std::move(methods)}};
  builder.name = host.alias;
  builder.server_id = ssh_client::server_id_of(host.alias);
  builder.jump = std::move(jump);
  builder.keepalive = keepalive_of(host);
  auto target = validate_ssh_target(std::move(builder));
  if (!target) return std::unexpected(std::string(profile_error_text(target.error())));
  return std::move(*target);
}

std::expected<SshTarget, ProfileError> validate_ssh_target(TargetBuilder builder) {
  if (!builder.auth) return std::unexpected(ProfileError::NoAuthMethod);
  if (!builder.host) return std::unexpected(ProfileError::HostMissing);
  const std::string_view user = ssh_client::trim_white_space(builder.user);
  const std::string_view host = ssh_client::trim_white_space(*builder.host);
  if (user.empty()) return std::unexpected(ProfileError::UserMissing);
  if (host.empty()) return std::unexpected(ProfileError::HostMissing);
  if (builder.port == 0) return std::unexpected(ProfileError::PortZero);
  if (ssh_client::has_control_char(host) || ssh_client::has_control_char(user)) {
    return std::unexpected(ProfileError::ControlCharacters);
  }
  const auto& kind = builder.auth->kind;
  if (const auto* password = std::get_if<AuthPassword>(&kind);
      password && ssh_client::trim_white_space(password->secret.view()).empty()) {
    return std::unexpected(ProfileError::PasswordMissing);
  }
  if (const auto* answers = std::get_if<AuthKeyboardInteractive>(&kind);
      answers && ssh_client::trim_white_space(answers->secret.view()).empty()) {
    return std::unexpected(ProfileError::PasswordMissing);
  }
  if (const auto* key = std::get_if<AuthPrivateKey>(&kind);
      key && ssh_client::trim_white_space(key->key_text.view()).empty()) {
    return std::unexpected(ProfileError::PrivateKeyMissing);
  }
  if (const auto* sequence = std::get_if<AuthSequence>(&kind); sequence && sequence->methods.empty()) {
    return std::unexpected(ProfileError::NoAuthMethod);
  }
  SshTarget target;
  target.host = std::string(host);
  target.user = std::string(user);
  target.port = builder.port;
  target.name = std::move(builder.name);
  target.command = std::move(builder.command);
  target.server_id = builder.server_id;
  target.auth = std::move(*builder.auth);
  target.secret_saved_elsewhere = builder.secret_saved_elsewhere;
  target.jump = std::move(builder.jump);
  target.keepalive = builder.keepalive;
  return target;
}

std::string_view profile_error_text(ProfileError error) {
  switch (error) {
    case ProfileError::NoAuthMethod: return "no SSH authentication method configured";
    case ProfileError::HostMissing: return "SSH host is missing";
    case ProfileError::UserMissing: return "SSH user is missing";
    case ProfileError::PortZero: return "SSH port must not be zero";
    case ProfileError::ControlCharacters: return base::text(base::TextId::ControlCharactersNotAllowed);
    case ProfileError::PasswordMissing: return "SSH password is missing";
    case ProfileError::PrivateKeyMissing: return "SSH private key is missing";
  }
  return {};
}

}  // namespace vexa::transport
