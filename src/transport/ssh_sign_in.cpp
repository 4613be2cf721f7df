// Signing in through the SSH hub.
#include "transport/ssh_sign_in.h"

#include <optional>
#include <utility>
#include <variant>

#include "session/async.h"
#include "transport/target_resolution.h"

namespace vexa::transport {

namespace {

// Whether the target or a hop of its chain still has a saved secret to read.
bool secret_saved_elsewhere(const ssh_client::SshTarget& target) {
  for (const ssh_client::SshTarget* hop = &target; hop != nullptr; hop = hop->jump.get()) {
    if (hop->secret_saved_elsewhere) return true;
  }
  return false;
}

}  // namespace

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
