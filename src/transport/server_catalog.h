// The saved servers: OpenSshConfigCatalog lists every concrete Host alias of the user's OpenSSH
// configuration and saves this program's own servers in a file of its own in the ".ssh" folder,
// which the user's "config" Includes (the Include is the one change made to the user's file);
// servers the user's own files define are listed but not edited here. MissingServerCatalog
// stands in without a home folder. Also the server form's record and its validation. The OpenSSH catalog reads files on
// every call: the server list pages get theirs through SshServices::read_servers, off the UI
// thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ssh_client/ssh_target.h"
#include "transport/secret_cache.h"

namespace vexa::transport {

struct ServerListEntry {
  std::string name;  // the alias
  std::string user;
  std::string host;
  std::uint64_t id = 0;
  std::uint16_t port = 22;
  bool can_sign_in = true;
};

struct ConfigContext;
struct SavedServerBlock;

// One reading of the catalog: its servers, what the reading left out (the user's text), and the
// configuration read, from which a listed server opens without reading again.
struct ServerListing {
  std::vector<ServerListEntry> servers;
  std::optional<std::string> unread;
  std::shared_ptr<const ConfigContext> config;
};

// Byte 0: servers can be added and edited here; byte 1: SSH keys and byte 2: known hosts have
// pages; byte 3: a sign-in failure asks the user.
using SshCatalogCapabilities = std::array<bool, 4>;

enum class SignInChoice { Password, Key, Interactive, None };

// The server form's record.
struct ServerProfile {
  std::string name;
  std::string host;
  std::string user;
  std::uint16_t port = 22;
  SignInChoice sign_in = SignInChoice::None;
  std::string key_path;
  std::optional<std::uint64_t> jump_server;
};

class SshServerCatalog {
 public:
  virtual ~SshServerCatalog() = default;
  [[nodiscard]] virtual SshCatalogCapabilities capabilities() const = 0;
  [[nodiscard]] virtual std::expected<std::vector<ServerListEntry>, std::string> list_servers() const = 0;
  [[nodiscard]] virtual std::expected<ssh_client::SshTarget, std::string> resolve_server(
      std::uint64_t id) const = 0;
  [[nodiscard]] virtual std::expected<void, std::string> remove_server(std::uint64_t id) = 0;
  [[nodiscard]] virtual std::expected<ServerProfile, std::string> load_server(std::uint64_t id) const = 0;
  // Saves the server's settings; its password goes to SshServices::keep_secret, not here.
  [[nodiscard]] virtual std::expected<void, std::string> save_server(ServerProfile profile) = 0;
  [[nodiscard]] virtual std::expected<ServerListing, std::string> read_servers() const = 0;
  // The server with that id in the listing, resolved without reading the catalog again.
  [[nodiscard]] virtual std::expected<ssh_client::SshTarget, std::string> resolve_listed(
      const ServerListing& listing, std::uint64_t id) const = 0;
};

class OpenSshConfigCatalog : public SshServerCatalog {
 public:
  OpenSshConfigCatalog(std::filesystem::path ssh_dir, std::string default_user,
                       std::shared_ptr<SecretCache> secrets);
  SshCatalogCapabilities capabilities() const override;
  std::expected<std::vector<ServerListEntry>, std::string> list_servers() const override;
  std::expected<ssh_client::SshTarget, std::string> resolve_server(std::uint64_t id) const override;
  std::expected<void, std::string> remove_server(std::uint64_t id) override;
  std::expected<ServerProfile, std::string> load_server(std::uint64_t id) const override;
  std::expected<void, std::string> save_server(ServerProfile profile) override;
  std::expected<ServerListing, std::string> read_servers() const override;
  std::expected<ssh_client::SshTarget, std::string> resolve_listed(const ServerListing& listing,
                                                                   std::uint64_t id) const override;

 private:
  std::expected<ssh_client::SshTarget, std::string> resolve_in(const ConfigContext& context,
                                                               std::uint64_t id) const;
  std::filesystem::path servers_file() const;
  // The saved block of the server; the error tells a server of the user's own files apart.
  std::expected<SavedServerBlock, std::string> saved_block(std::uint64_t id) const;
  std::string not_ours(std::string_view name) const;

  std::filesystem::path ssh_dir_;
  std::string default_user_;
  std::shared_ptr<SecretCache> secrets_;
};

class MissingServerCatalog : public SshServerCatalog {
 public:
  SshCatalogCapabilities capabilities() const override;
  std::expected<std::vector<ServerListEntry>, std::string> list_servers() const override;
  std::expected<ssh_client::SshTarget, std::string> resolve_server(std::uint64_t id) const override;
  std::expected<void, std::string> remove_server(std::uint64_t id) override;
  std::expected<ServerProfile, std::string> load_server(std::uint64_t id) const override;
  std::expected<void, std::string> save_server(ServerProfile profile) override;
  std::expected<ServerListing, std::string> read_servers() const override;
  std::expected<ssh_client::SshTarget, std::string> resolve_listed(const ServerListing& listing,
                                                                   std::uint64_t id) const override;
};

// The user's text of what a reading of the configuration left out; none when it read it all.
[[nodiscard]] std::optional<std::string> config_unread_text(const ConfigContext& context);

// Checks the form's record in order (name, host, port, control characters, user, then what ssh
// would read otherwise: pattern characters in the name, white space, quotes or "%" in host and
// user, a leading "-", an environment variable in the key path); the error is the user text. On
// success name, host and user come back trimmed.
[[nodiscard]] std::expected<ServerProfile, std::string> validate_server_profile(ServerProfile form);

}  // namespace vexa::transport
