// The remote-forward table and a forward's stop flag and connection count.
#include "ssh_client/forward_records.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include "session/wait_any.h"

namespace vexa::ssh_client {
namespace {

TEST(RemoteForwardTableTest, InsertReplacesAndRemovedPortsAreNotFound) {
  RemoteForwardTable table;
  auto first = std::make_shared<ForwardShared>(nullptr);
  auto second = std::make_shared<ForwardShared>(nullptr);
  table.insert(9000, {"localhost", 3000, first});
  table.insert(9000, {"127.0.0.1", 3001, second});
  const auto found = table.lookup(9000);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->host, "127.0.0.1");
  EXPECT_EQ(found->shared, second);
  EXPECT_EQ(first.use_count(), 1);  // the replaced entry let go of its forward
  table.remove(1234);
  table.remove(9000);
  EXPECT_FALSE(table.lookup(9000));
}

TEST(ForwardSharedTest, StopWakesEveryWaiterOnceAndCountsCallBack) {
  int changes = 0;
  ForwardShared shared([&] { ++changes; });
  asio::io_context io;
  int woken = 0;
  for (int i = 0; i < 3; ++i) {
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
      co_await session::wait_any(shared.stop());
      ++woken;
    }, asio::detached);
  }
  io.poll();
  EXPECT_EQ(woken, 0);
  shared.signal_stop();
  shared.signal_stop();
  io.run();
  EXPECT_EQ(woken, 3);
  EXPECT_TRUE(shared.stop().raised());

  shared.connection_opened();
  shared.connection_opened();
  shared.connection_closed();
  EXPECT_EQ(shared.connection_count(), 1u);
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace vexa::ssh_client
