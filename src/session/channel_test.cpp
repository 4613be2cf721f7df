// Channel semantics across threads: closing, bounded waits, one-shots, latest values, and a
// coroutine wait that outlives its io_context.
#include "session/channel.h"
#include "session/channel_await.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <thread>

namespace vexa::session {
namespace {

using namespace std::chrono_literals;

TEST(Queue, ReceiverDrainsItemsBeforeItSeesTheQueueClosed) {
  auto [tx, rx] = make_unbounded<int>();
  ASSERT_TRUE(tx.try_send(1));
  {
    QueueSender<int> copy = tx;
    ASSERT_TRUE(copy.try_send(2));
  }
  EXPECT_EQ(rx.try_receive(), 1);
  tx = QueueSender<int>();
  EXPECT_EQ(rx.try_receive(), 2);
  EXPECT_EQ(rx.try_receive().error(), RecvError::Closed);
}

TEST(Queue, SendsFailOnceTheReceiverIsGone) {
  auto [tx, rx] = make_bounded<int>(1);
  EXPECT_FALSE(tx.is_closed());
  rx = QueueReceiver<int>();
  EXPECT_TRUE(tx.is_closed());
  EXPECT_EQ(tx.try_send(5).error().first, SendError::Closed);
  EXPECT_FALSE(tx.send_blocking(5));
}

TEST(Queue, WeakSenderNeitherKeepsTheQueueOpenNorOutlivesTheLastSender) {
  auto [tx, rx] = make_unbounded<int>();
  WeakQueueSender<int> weak(tx);
  {
    std::optional<QueueSender<int>> locked = weak.lock();
    ASSERT_TRUE(locked);
    ASSERT_TRUE(locked->try_send(7));
  }
  EXPECT_EQ(rx.try_receive(), 7);
  tx = QueueSender<int>();
  EXPECT_FALSE(weak.lock());
  EXPECT_EQ(rx.try_receive().error(), RecvError::Closed);
}

TEST(Queue, BoundedBlockingSendWaitsForRoom) {
  auto [tx, rx] = make_bounded<int>(2);
  ASSERT_TRUE(tx.try_send(1));
  ASSERT_TRUE(tx.try_send(2));
  EXPECT_EQ(tx.try_send(3).error().first, SendError::Full);
  std::thread producer([&tx] { EXPECT_TRUE(tx.send_blocking(3)); });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(rx.try_receive(), 1);
  producer.join();
  EXPECT_EQ(rx.try_receive(), 2);
  EXPECT_EQ(rx.try_receive(), 3);
}

TEST(Queue, CoroutineSenderWaitsWhileFullAndResumesWhenAnotherThreadTakes) {
  auto [tx, rx] = make_bounded<int>(1);
  asio::io_context io;
  int sent = 0;
  asio::co_spawn(io, [&, tx = std::move(tx)]() mutable -> asio::awaitable<void> {
    for (int i = 0; i < 5; ++i) {
      if (co_await send(tx, i)) ++sent;
    }
  }, asio::detached);
  std::thread consumer([&rx] {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rx.receive_blocking(), i);
  });
  io.run();
  consumer.join();
  EXPECT_EQ(sent, 5);
}

TEST(Queue, CoroutineReceiverSeesItemsThenTheClose) {
  auto [tx, rx] = make_unbounded<int>();
  asio::io_context io;
  std::vector<int> got;
  bool closed = false;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> {
    for (;;) {
      auto item = co_await receive(rx);
      if (!item) {
        closed = item.error() == RecvError::Closed;
        co_return;
      }
      got.push_back(*item);
    }
  }, asio::detached);
  std::thread producer([tx = std::move(tx)]() mutable {
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(tx.try_send(i));
  });
  io.run();
  producer.join();
  ASSERT_EQ(got.size(), 100U);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(closed);
}

TEST(Queue, AWaitLeftByADestroyedIoContextIsNeverWoken) {
  auto [tx, rx] = make_unbounded<int>();
  {
    asio::io_context io;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> { (void)co_await receive(rx); },
                   asio::detached);
    io.poll();
  }
  // The waiting frame went with its io_context; this send must not touch it.
  EXPECT_TRUE(tx.try_send(1));
  EXPECT_EQ(rx.try_receive(), 1);
}

TEST(Oneshot, SenderDroppedWithoutSendingClosesIt) {
  auto [tx, rx] = make_oneshot<int>();
  EXPECT_EQ(rx.try_receive().error(), RecvError::Empty);
  tx = OneshotSender<int>();
  EXPECT_EQ(rx.try_receive().error(), RecvError::Closed);
}

TEST(Oneshot, SendReportsWhetherAReceiverWasThere) {
  auto [tx, rx] = make_oneshot<int>();
  EXPECT_TRUE(tx.send(4));
  EXPECT_EQ(rx.try_receive(), 4);
  auto [tx2, rx2] = make_oneshot<int>();
  rx2 = OneshotReceiver<int>();
  EXPECT_TRUE(tx2.is_closed());
  EXPECT_FALSE(tx2.send(4));
}

TEST(Watch, OnlyTheNewestValueIsReportedAndACloseComesAfterIt) {
  auto [tx, rx] = make_watch<int>(0);
  EXPECT_EQ(rx.try_changed().error(), RecvError::Empty);
  ASSERT_TRUE(tx.send(1));
  ASSERT_TRUE(tx.send(2));
  EXPECT_EQ(rx.try_changed(), 2);
  EXPECT_EQ(rx.try_changed().error(), RecvError::Empty);
  ASSERT_TRUE(tx.send(3));
  tx = WatchSender<int>();
  EXPECT_EQ(rx.try_changed(), 3);
  EXPECT_EQ(rx.try_changed().error(), RecvError::Closed);
}

TEST(WaitAny, WakesForWhicheverEndIsReadyAndLetsTheCallerChooseTheOrder) {
  auto [stop_tx, stop_rx] = make_oneshot<int>();
  auto [in_tx, in_rx] = make_unbounded<int>();
  // A handshake in place of a pause: the producer makes both ends ready only after the
  // coroutine has taken the first item, and the coroutine waits again only once both are.
  auto [taken_tx, taken_rx] = make_unbounded<int>();
  auto [go_tx, go_rx] = make_oneshot<int>();
  asio::io_context io;
  std::vector<std::string> seen;
  asio::co_spawn(io, [&, taken = std::move(taken_tx)]() mutable -> asio::awaitable<void> {
    for (;;) {
      co_await wait_any(stop_rx, in_rx);
      if (auto stop = stop_rx.try_receive(); stop || stop.error() == RecvError::Closed) {
        seen.push_back("stop");
        co_return;
      }
      while (auto item = in_rx.try_receive()) seen.push_back(std::to_string(*item));
      if (taken.try_send(0)) (void)co_await receive(go_rx);
    }
  }, asio::detached);
  // Each end the producer holds closes when it returns, so a failed step ends the test
  // rather than leaving the other side waiting.
  std::thread producer([&, stop = std::move(stop_tx), go = std::move(go_tx)]() mutable {
    ASSERT_TRUE(in_tx.try_send(1));
    ASSERT_TRUE(taken_rx.receive_blocking());
    // Both ready at once: the caller's order puts the stop first.
    ASSERT_TRUE(in_tx.try_send(2));
    stop.send(0);
    go.send(0);
  });
  io.run();
  producer.join();
  // The second item was ready too, but the stop comes first in the caller's order.
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "stop"}));
}

}  // namespace
}  // namespace vexa::session
