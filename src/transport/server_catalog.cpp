// The server catalogs. The configuration is read again for every call, so edits to it show at
// once; a listing keeps its reading for the servers it lists.
#include "transport/server_catalog.h"

#include "base/text.h"
#include "ssh_client/text_rules.h"
#include "transport/openssh_config.h"
#include "transport/target_resolution.h"

namespace vexa::transport {

namespace {

using base::TextId;

std::string no_longer_available() { return base::text_string(TextId::ServerNoLongerAvailable); }
std::string not_initialized() { return base::text_string(TextId::ServersNotInitialized); }

std::vector<ServerListEntry> entries_of(const ConfigContext& context) {
  std::vector<ServerListEntry> entries;
  for (const std::string& alias : collect_config_hosts(context)) {
    const HostConfig host = apply_config_block(context, alias);
    entries.push_back(
        {alias, host.user, host.hostname, ssh_client::server_id_of(alias), host.port, true});
  }
  return entries;
}

std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::string refusal_text(const ConfigRefusal& refusal) {
  const base::TextArg path{"path", refusal.path};
  switch (refusal.reason) {
    case ConfigRefusal::Reason::NotRegularFile:
      return base::text_format(TextId::ConfigNotRegularFile, {path});
    case ConfigRefusal::Reason::TooLarge:
      return base::text_format(TextId::ConfigFileTooLarge,
                               {path, {"limit", mebibytes(kConfigFileByteLimit)}});
    case ConfigRefusal::Reason::TotalTooLarge:
      return base::text_format(TextId::ConfigTotalTooLarge,
                               {path, {"limit", mebibytes(kConfigTotalByteLimit)}});
    case ConfigRefusal::Reason::TooManyFiles:
      return base::text_format(TextId::ConfigTooManyFiles,
                               {path, {"count", std::to_string(kConfigFileLimit)}});
    case ConfigRefusal::Reason::TooDeep:
      return base::text_format(TextId::ConfigIncludeTooDeep, {path});
    case ConfigRefusal::Reason::NotUtf8:
      return base::text_format(TextId::ConfigNotUtf8, {path});
    case ConfigRefusal::Reason::Unreadable:
      break;
  }
  return base::text_format(TextId::ConfigUnreadable, {path, {"error", refusal.error}});
}

}  // namespace

std::optional<std::string> config_unread_text(const ConfigContext& context) {
  if (context.refused.empty()) return std::nullopt;
  std::string first = refusal_text(context.refused.front());
  if (context.refused.size() == 1 && !context.more_refused) return first;
  return base::text_format(TextId::ConfigMoreNotRead, {{"first", first}});
}

OpenSshConfigCatalog::OpenSshConfigCatalog(std::filesystem::path ssh_dir, std::string default_user,
                                           std::shared_ptr<SecretCache> secrets)
    : ssh_dir_(std::move(ssh_dir)), default_user_(std::move(default_user)), secrets_(std::move(secrets)) {}

// The known hosts are the OpenSSH file this program reads and writes, so its page is offered.
SshCatalogCapabilities OpenSshConfigCatalog::capabilities() const { return {false, false, true, true}; }

std::expected<std::vector<ServerListEntry>, std::string> OpenSshConfigCatalog::list_servers() const {
  return entries_of(read_openssh_config(ssh_dir_, default_user_));
}

std::expected<ssh_client::SshTarget, std::string> OpenSshConfigCatalog::resolve_server(
    std::uint64_t id) const {
  return resolve_in(read_openssh_config(ssh_dir_, default_user_), id);
}

std::expected<ServerListing, std::string> OpenSshConfigCatalog::read_servers() const {
  auto context =
      std::make_shared<const ConfigContext>(read_openssh_config(ssh_dir_, default_user_));
  return ServerListing{entries_of(*context), config_unread_text(*context), context};
}

std::expected<ssh_client::SshTarget, std::string> OpenSshConfigCatalog::resolve_listed(
    const ServerListing& listing, std::uint64_t id) const {
  if (!listing.config) return std::unexpected(no_longer_available());
  return resolve_in(*listing.config, id);
}

std::expected<ssh_client::SshTarget, std::string> OpenSshConfigCatalog::resolve_in(
    const ConfigContext& context, std::uint64_t id) const {
  for (const std::string& alias : collect_config_hosts(context)) {
    if (ssh_client::server_id_of(alias) != id) continue;
    return resolve_ssh_target(*secrets_, context, apply_config_block(context, alias), nullptr, 0);
  }
  return std::unexpected(no_longer_available());
}

std::expected<void, std::string> OpenSshConfigCatalog::remove_server(std::uint64_t) {
  return std::unexpected(no_longer_available());
}

std::expected<ServerProfile, std::string> OpenSshConfigCatalog::load_server(std::uint64_t) const {
  return std::unexpected(no_longer_available());
}

std::expected<void, std::string> OpenSshConfigCatalog::save_server(ServerProfile) {
  return std::unexpected(no_longer_available());
}

SshCatalogCapabilities MissingServerCatalog::capabilities() const { return {false, false, false, false}; }

std::expected<std::vector<ServerListEntry>, std::string> MissingServerCatalog::list_servers() const {
  return std::unexpected(not_initialized());
}

std::expected<ssh_client::SshTarget, std::string> MissingServerCatalog::resolve_server(std::uint64_t) const {
  return std::unexpected(not_initialized());
}

std::expected<void, std::string> MissingServerCatalog::remove_server(std::uint64_t) {
  return std::unexpected(no_longer_available());
}

std::expected<ServerProfile, std::string> MissingServerCatalog::load_server(std::uint64_t) const {
  return std::unexpected(no_longer_available());
}

std::expected<void, std::string> MissingServerCatalog::save_server(ServerProfile) {
  return std::unexpected(no_longer_available());
}

std::expected<ServerListing, std::string> MissingServerCatalog::read_servers() const {
  return std::unexpected(not_initialized());
}

std::expected<ssh_client::SshTarget, std::string> MissingServerCatalog::resolve_listed(
    const ServerListing&, std::uint64_t) const {
  return std::unexpected(not_initialized());
}

std::expected<ServerProfile, std::string> validate_server_profile(ServerProfile form) {
  const auto fail = [](TextId id) { return std::unexpected(base::text_string(id)); };
  const std::string_view name = ssh_client::trim_white_space(form.name);
  const std::string_view host = ssh_client::trim_white_space(form.host);
  const std::string_view user = ssh_client::trim_white_space(form.user);
  if (name.empty()) return fail(TextId::ServerNameMissing);
  if (host.empty()) return fail(TextId::AddressNeedsHost);
  if (form.port == 0) return fail(TextId::PortZero);
  if (ssh_client::has_control_char(form.name) || ssh_client::has_control_char(form.host) ||
      ssh_client::has_control_char(form.user)) {
    return fail(TextId::ServerFormControlCharacters);
  }
  if (user.empty()) return fail(TextId::AddressNeedsUser);
  form.name = std::string(name);
  form.host = std::string(host);
  form.user = std::string(user);
  return form;
}

}  // namespace vexa::transport
