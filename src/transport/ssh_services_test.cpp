// The connection registry and the SSH hub.
#include "transport/ssh_services.h"

#include <gtest/gtest.h>

#include "base/testing/temp_dir.h"

namespace vexa::transport {

using session::QueueReceiver;
using session::QueueSender;
using session::RecvError;
using session::make_unbounded;

namespace {

TEST(ConnectionRegistry, IdsAreNeverReusedAndGuardsUnregister) {
  auto registry = std::make_shared<SshConnectionRegistry>();
  std::vector<std::vector<ConnectionSnapshotEntry>> seen;
  registry->set_observer([&](const auto& snapshot) { seen.push_back(snapshot); });
  auto [tx_a, rx_a] = make_unbounded<ControlMessage>();
  auto [tx_b, rx_b] = make_unbounded<ControlMessage>();
  std::optional<ConnectionGuard> a(registry->register_connection(tx_a, "alpha", TerminalConnection{}));
  ConnectionGuard b = registry->register_connection(tx_b, "beta", FilesConnection{});
  EXPECT_EQ(a->id(), 0U);
  EXPECT_EQ(b.id(), 1U);
  a.reset();
  // The registry's sender went with the entry; the test's own copy keeps the channel open.
  tx_a = QueueSender<ControlMessage>();
  EXPECT_EQ(rx_a.try_receive().error(), RecvError::Closed);
  ConnectionGuard c = registry->register_connection(make_unbounded<ControlMessage>().first, "gamma",
                                                    ForwardsConnection{});
  EXPECT_EQ(c.id(), 2U);
  c.update_details(ForwardsConnection{{"8080 → db:5432"}});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().back(), (ConnectionSnapshotEntry{"gamma", ForwardsConnection{{"8080 → db:5432"}}}));
  EXPECT_EQ(seen.back().size(), 2U);
}

TEST(ConnectionRegistry, ProbesAndStopsReachOnlyLiveReceivers) {
  auto registry = std::make_shared<SshConnectionRegistry>();
  auto [tx_live, rx_live] = make_unbounded<ControlMessage>();
  auto [tx_gone, rx_gone] = make_unbounded<ControlMessage>();
  auto live = registry->register_connection(std::move(tx_live), "live", TerminalConnection{});
  auto gone = registry->register_connection(std::move(tx_gone), "gone", TerminalConnection{});
  rx_gone = QueueReceiver<ControlMessage>();  // its thread ended, its guard not yet released
  EXPECT_EQ(registry->probe_all_connections(), 1U);
  EXPECT_EQ(registry->cancel_all_connections(), 1U);
  EXPECT_EQ(rx_live.try_receive(), ControlMessage::Probe);
  EXPECT_EQ(rx_live.try_receive(), ControlMessage::Stop);
}

TEST(SshServices, HomeDecidesTheStoresAndSecretsAreRememberedOncePerServer) {
  vexa::test_support::TempDir home;
  home.write(".ssh/config", "Host box\n  HostName box.example\n");
  std::vector<SshEvent> events;
  auto services = SshServices::create_with_home(home.path(), "me", [&](SshEvent e) { events.push_back(std::move(e)); });
  EXPECT_EQ(services->ssh_dir(), home.path() / ".ssh");
  const auto found = services->find_server(ssh_client::server_id_of("box"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->host, "box.example");
  EXPECT_FALSE(services->find_server(1));
  services->remember_secret(7, ssh_client::SecretString("one"));
  services->remember_secret(7, ssh_client::SecretString("two"));
  EXPECT_EQ(services->remembered_secret(7)->view(), "two");
  EXPECT_FALSE(services->remembered_secret(8));
  // A banner notice goes to the sink as Notice {message, label}.
  (*services->connect_callbacks().notice)("u@box:22", "hello");
  ASSERT_EQ(events.size(), 1U);
  const auto& notice = std::get<ssh_events::Notice>(events[0]);
  EXPECT_EQ(notice.message, "hello");
  EXPECT_EQ(notice.label, "u@box:22");

  auto without_home = SshServices::create_with_home(std::nullopt, "", nullptr);
  EXPECT_EQ(without_home->catalog().list_servers().error(), "SSH servers are not initialized");
  EXPECT_EQ(without_home->known_hosts().list_known_hosts().error(), "SSH known host store is not initialized");
}

}  // namespace
}  // namespace vexa::transport
