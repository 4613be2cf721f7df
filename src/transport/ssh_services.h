// SshServices: the one shared hub through which the program reaches everything SSH: the saved
// servers (the user's OpenSSH configuration), the known-hosts store, the remembered sign-in
// secrets, the registry of live connections and the sink of SSH events for the application.
// It owns no policy; each operation forwards to the component that has it.
#pragma once

#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ssh_client/cancel_token.h"
#include "ssh_client/connection.h"
#include "ssh_client/ssh_error.h"
#include "ssh_client/ssh_target.h"
#include "transport/connection_registry.h"
#include "transport/forward_service.h"
#include "transport/known_hosts.h"
#include "transport/secret_cache.h"
#include "transport/secret_store.h"
#include "transport/server_catalog.h"
#include "transport/ssh_event.h"
#include "transport/ssh_hop.h"
#include "transport/ssh_key_store.h"

namespace vexa::transport {

class SshServices : public std::enable_shared_from_this<SshServices> {
 public:
  // The hub for this user: the ".ssh" folder below HOME, the user from USER (else the password
  // database). Without a home folder the catalog and the store answer that they are missing.
  static std::shared_ptr<SshServices> create(SshEventSink sink, std::optional<std::filesystem::path> forwards_file = std::nullopt);
  static std::shared_ptr<SshServices> create_with_home(std::optional<std::filesystem::path> home,
                                                       std::string default_user, SshEventSink sink,
                                                       std::optional<std::filesystem::path> forwards_file = std::nullopt);

  [[nodiscard]] SshServerCatalog& catalog() const { return *catalog_; }
  [[nodiscard]] KnownHostStore& known_hosts() const { return *known_hosts_; }
  [[nodiscard]] const std::shared_ptr<SecretCache>& secrets() const { return secrets_; }
  [[nodiscard]] const std::shared_ptr<SshConnectionRegistry>& connections() const { return connections_; }
  [[nodiscard]] const std::optional<std::filesystem::path>& ssh_dir() const { return ssh_dir_; }
  // The key store: the keys in the ".ssh" folder, none without a home folder. Replaced only
  // before the services are shared; used on the UI thread only.
  [[nodiscard]] SshKeyStore* key_store() const { return key_store_.get(); }
  void set_key_store(std::unique_ptr<SshKeyStore> store) { key_store_ = std::move(store); }
  // Where saved servers' passwords are kept between runs, behind the remembered secrets. Set
  // before the services are shared.
  void set_secret_store(std::shared_ptr<SecretStore> store) { secrets_->set_store(std::move(store)); }

  void post(SshEvent event) const;

  // The saved forwards ("ssh-forwards.db" given at creation, else in memory) and their manager,
  // whose workers run through these services.
  [[nodiscard]] ForwardService& forwards() const { return *forwards_; }
  // Posts ForwardsChanged while the services live.
  [[nodiscard]] std::function<void()> forwards_changed_sink() const;

  // Reads the catalog on a thread of its own and posts ServersRead with the request's number; a
  // request cancelled before the reading starts reads and posts nothing.
  void read_servers(std::uint64_t request, ssh_client::CancelToken cancel) const;
  // Remembers the secret for the server and has the secret store keep it off this thread; posts
  // SecretKept with the request's number once the store has answered or given up.
  void keep_secret(std::uint64_t request, std::string_view alias, ssh_client::SecretString secret) const;
  // The catalog's entry with that id; a catalog error counts as not found.
  [[nodiscard]] std::optional<ServerListEntry> find_server(std::uint64_t id) const;
  [[nodiscard]] std::optional<ssh_client::SecretString> remembered_secret(std::uint64_t id) const;
  void remember_secret(std::uint64_t id, ssh_client::SecretString secret) const;

  // The host-key check and the banner notice a connect needs, each holding the services.
  [[nodiscard]] ssh_client::ConnectCallbacks connect_callbacks() const;

 private:
  SshServices() = default;
  std::unique_ptr<SshServerCatalog> catalog_;
  std::unique_ptr<KnownHostStore> known_hosts_;
  std::shared_ptr<SecretCache> secrets_;
  std::shared_ptr<SshConnectionRegistry> connections_;
  SshEventSink sink_;
  std::unique_ptr<ForwardService> forwards_;
  std::optional<std::filesystem::path> ssh_dir_;
  std::unique_ptr<SshKeyStore> key_store_;
};

// Whether a connection shows the server's banner: the transfers a browser starts, each over a
// connection of its own, leave it to the browser's.
enum class ServerBanner : std::uint8_t { Shown, Muted };

// Reads the saved secret of each server of the target's chain that is marked for it, on the
// secret store's thread, and adds the methods that use it. The wait ends with the caller's
// cancellation; a store that does not answer gives up at its bound, and the server signs in
// without it.
asio::awaitable<void> read_saved_secrets(const SecretCache& secrets, ssh_client::SshTarget& target);

// A signed-in connection to the target (its saved secrets read first) with the services' known hosts and banner notices.
asio::awaitable<std::expected<ssh_client::SshConnection, ssh_client::SshError>>
connect_and_authenticate(std::shared_ptr<SshServices> services, const ssh_client::SshTarget& target,
                         ServerBanner banner = ServerBanner::Shown);

}  // namespace vexa::transport
