// The tunnel's view of the SSH services.
#include "transport/ssh_tunnel_services.h"

#include "ssh_client/ssh_forward_connection.h"
#include "transport/ssh_sign_in.h"

namespace vexa::transport {

namespace {

class Registration : public TunnelRegistration {
 public:
  explicit Registration(ConnectionGuard guard) : guard_(std::move(guard)) {}
  void update_details(std::vector<std::string> labels) override {
    guard_.update_details(ForwardsConnection{std::move(labels)});
  }

 private:
  ConnectionGuard guard_;
};

class SshTunnelServices : public TunnelServices {
 public:
  explicit SshTunnelServices(std::shared_ptr<SshServices> services) : services_(std::move(services)) {}

  ForwardManager& forward_manager() override { return services_->forwards().manager(); }
  std::function<void()> forward_change_sink() override { return services_->forwards_changed_sink(); }
  std::expected<ssh_client::SshTarget, std::string> resolve_server(std::uint64_t server_id) override {
    return services_->catalog().resolve_server(server_id);
  }
  bool catalog_signs_in() override { return services_->catalog().capabilities()[3]; }
  std::unique_ptr<TunnelRegistration> register_connection(std::string label,
                                                          session::QueueSender<ControlMessage> control) override {
    return std::make_unique<Registration>(
        services_->connections()->register_connection(std::move(control), std::move(label), ForwardsConnection{}));
  }
  asio::awaitable<std::expected<std::shared_ptr<ssh_client::ForwardConnection>, ssh_client::SshError>>
  connect_for_tunnel(const ssh_client::SshTarget& target) override {
    co_return co_await transport::connect_for_tunnel(services_, target);
  }

 private:
  std::shared_ptr<SshServices> services_;
};

}  // namespace

std::shared_ptr<TunnelServices> make_ssh_tunnel_services(std::shared_ptr<SshServices> services) {
  return std::make_shared<SshTunnelServices>(std::move(services));
}

asio::awaitable<std::expected<std::shared_ptr<ssh_client::ForwardConnection>, ssh_client::SshError>>
connect_for_tunnel(std::shared_ptr<SshServices> services, const ssh_client::SshTarget& target) {
  auto connection = co_await connect_and_authenticate(std::move(services), target);
  if (!connection) co_return std::unexpected(std::move(connection.error()));
  auto executor = co_await asio::this_coro::executor;
  co_return ssh_client::SshForwardConnection::start(std::move(*connection), executor);
}

}  // namespace vexa::transport
