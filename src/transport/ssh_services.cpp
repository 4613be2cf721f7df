// The SSH hub.
#include "transport/ssh_services.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "base/runtime_thread.h"
#include "base/text.h"
#include "session/async.h"
#include "ssh_client/text_rules.h"
#include "transport/openssh_key_store.h"
#include "transport/ssh_tunnel_services.h"
#include "transport/target_resolution.h"

namespace vexa::transport {

namespace {

std::string default_user_name() {
  if (const char* user = std::getenv("USER"); user != nullptr && ssh_client::is_valid_utf8(user)) return user;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && ssh_client::is_valid_utf8(entry->pw_name)) {
    return entry->pw_name;
  }
  return {};
}

// Whether the target or a hop of its chain still has a saved secret to read.
bool secret_saved_elsewhere(const ssh_client::SshTarget& target) {
  for (const ssh_client::SshTarget* hop = &target; hop != nullptr; hop = hop->jump.get()) {
    if (hop->secret_saved_elsewhere) return true;
  }
  return false;
}

// The machine's name for the comment of new keys, as OpenSSH writes user@host.
std::string host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !ssh_client::is_valid_utf8(name))
    return "localhost";
  return name;
}

}  // namespace

std::shared_ptr<SshServices> SshServices::create(SshEventSink sink, std::optional<std::filesystem::path> forwards_file) {
  std::optional<std::filesystem::path> home;
  if (const char* value = std::getenv("HOME"); value != nullptr && *value != '\0') home = value;
  return create_with_home(std::move(home), default_user_name(), std::move(sink), std::move(forwards_file));
}

std::shared_ptr<SshServices> SshServices::create_with_home(std::optional<std::filesystem::path> home,
                                                           std::string default_user, SshEventSink sink,
                                                           std::optional<std::filesystem::path> forwards_file) {
  std::shared_ptr<SshServices> services(new SshServices());
  services->secrets_ = std::make_shared<SecretCache>();
  services->connections_ = std::make_shared<SshConnectionRegistry>();
  services->sink_ = std::move(sink);
  // Without a home folder the forwards live in memory only.
  if (!home) forwards_file.reset();
  services->forwards_ = std::make_unique<ForwardService>(std::move(forwards_file), services->forwards_changed_sink());
  std::weak_ptr<SshServices> weak = services;
  services->forwards_->manager().set_launcher(forward_worker_launcher([weak]() -> std::shared_ptr<TunnelServices> {
    auto held = weak.lock();
    return held ? make_ssh_tunnel_services(std::move(held)) : nullptr;
  }));
  if (home) {
    const std::string key_comment =
        default_user.empty() ? host_name() : default_user + "@" + host_name();
    const auto ssh_dir = *home / ".ssh";
    services->ssh_dir_ = ssh_dir;
    services->catalog_ = std::make_unique<OpenSshConfigCatalog>(ssh_dir, std::move(default_user), services->secrets_);
    services->known_hosts_ = std::make_unique<KnownHostsFile>(ssh_dir / "known_hosts");
    services->key_store_ = std::make_unique<OpenSshKeyStore>(ssh_dir, key_comment);
  } else {
    services->catalog_ = std::make_unique<MissingServerCatalog>();
    services->known_hosts_ = std::make_unique<MissingKnownHostStore>();
  }
  return services;
}

void SshServices::post(SshEvent event) const {
  if (sink_) sink_(std::move(event));
}

std::function<void()> SshServices::forwards_changed_sink() const {
  // The sink is shared, not the services: a forward's record may outlive them briefly.
  auto sink = std::make_shared<SshEventSink>(sink_);
  return [sink] {
    if (*sink) (*sink)(ssh_events::ForwardsChanged{});
  };
}

void SshServices::read_servers(std::uint64_t request, ssh_client::CancelToken cancel) const {
  auto self = shared_from_this();
  auto started = base::start_runtime_thread(
      "ssh-config",
      [self, request, cancel] {
        if (cancel.is_cancelled()) return;
        self->post(ssh_events::ServersRead{request, self->catalog_->read_servers()});
      },
      nullptr);
  if (!started) {
    post(ssh_events::ServersRead{
        request, std::unexpected(base::text_format(base::TextId::ServersNotRead,
                                                   {{"error", started.error().text}}))});
  }
}

void SshServices::keep_secret(std::uint64_t request, std::string_view alias, ssh_client::SecretString secret) const {
  // The store's thread may outlive the services: it holds the sink only.
  secrets_->keep_secret(alias, std::move(secret), [sink = sink_, request](std::expected<void, std::string> kept) {
    if (sink) sink(ssh_events::SecretKept{request, std::move(kept)});
  });
}

std::optional<ServerListEntry> SshServices::find_server(std::uint64_t id) const {
  auto servers = catalog_->list_servers();
  if (!servers) return std::nullopt;
  for (auto& entry : *servers) {
    if (entry.id == id) return entry;
  }
  return std::nullopt;
}

std::optional<ssh_client::SecretString> SshServices::remembered_secret(std::uint64_t id) const {
  return secrets_->remembered_secret(id);
}

void SshServices::remember_secret(std::uint64_t id, ssh_client::SecretString secret) const {
  secrets_->remember_secret(id, std::move(secret));
}

ssh_client::ConnectCallbacks SshServices::connect_callbacks() const {
  auto self = shared_from_this();
  ssh_client::ConnectCallbacks callbacks;
  callbacks.host_keys = std::make_shared<const ssh_client::HostKeyCheck>(
      [self](const ssh_client::HostKeyQuery& q)
          -> std::expected<std::optional<ssh_client::SshHostKeyPrompt>, std::string> {
        auto verdict = self->known_hosts().check_host_key(q.host, q.port, q.endpoint, q.key_type, q.fingerprint,
                                                          q.public_key);
        if (!verdict) return std::unexpected(std::move(verdict.error()));
        if (auto* prompt = std::get_if<ssh_client::SshHostKeyPrompt>(&*verdict)) return std::move(*prompt);
        return std::nullopt;
      });
  callbacks.notice = std::make_shared<const ssh_client::BannerNotice>(
      [self](std::string_view endpoint, std::string banner) {
        self->post(ssh_events::Notice{std::move(banner), std::string(endpoint)});
      });
  return callbacks;
}

asio::awaitable<void> read_saved_secrets(const SecretCache& secrets, ssh_client::SshTarget& target) {
  for (ssh_client::SshTarget* hop = &target; hop != nullptr; hop = hop->jump.get()) {
    if (!std::exchange(hop->secret_saved_elsewhere, false) || !hop->name) continue;
    auto found = std::make_shared<session::CrossThreadResult<std::optional<ssh_client::SecretString>>>();
    secrets.look_up_saved(*hop->name, [found](std::optional<ssh_client::SecretString> secret) {
      found->deliver(std::move(secret));
    });
    const std::optional<ssh_client::SecretString> secret = co_await found->wait();
    auto* sequence = std::get_if<ssh_client::AuthSequence>(&hop->auth.kind);
    if (secret && sequence != nullptr) add_secret_methods(sequence->methods, *secret);
  }
}

asio::awaitable<std::expected<ssh_client::SshConnection, ssh_client::SshError>>
connect_and_authenticate(std::shared_ptr<SshServices> services, const ssh_client::SshTarget& target,
                         ServerBanner banner) {
  ssh_client::ConnectCallbacks callbacks = services->connect_callbacks();
  if (banner == ServerBanner::Muted) callbacks.notice.reset();
  if (!secret_saved_elsewhere(target)) {
    co_return co_await ssh_client::connect_and_authenticate_b(target, std::move(callbacks));
  }
  ssh_client::SshTarget with_secrets = ssh_client::copy_target(target);
  co_await read_saved_secrets(*services->secrets(), with_secrets);
  co_return co_await ssh_client::connect_and_authenticate_b(with_secrets, std::move(callbacks));
}

}  // namespace vexa::transport
