// Races, timeouts and cross-thread waits on a single-threaded io_context.
#include "session/async.h"

#include <gtest/gtest.h>

#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <thread>

namespace vexa::session {
namespace {

using namespace std::chrono_literals;

template <class T>
T run(asio::io_context& io, asio::awaitable<T> task) {
  std::optional<T> out;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> { out = co_await std::move(task); },
                 asio::detached);
  io.run();
  io.restart();
  return std::move(*out);
}

// Marks when its frame is destroyed, so a test can see that a losing branch unwound.
struct Unwound {
  bool* flag;
  ~Unwound() { *flag = true; }
};

asio::awaitable<int> value_after(std::chrono::milliseconds delay, int value, bool* unwound) {
  Unwound guard{unwound};
  co_await sleep_for(delay);
  co_return value;
}

TEST(Race, FirstToFinishWinsAndTheLoserHasUnwoundBeforeTheResult) {
  asio::io_context io;
  bool slow_unwound = false;
  bool fast_unwound = false;
  const auto started = std::chrono::steady_clock::now();
  auto result = run(io, race(value_after(10s, 1, &slow_unwound), value_after(5ms, 2, &fast_unwound)));
  EXPECT_EQ(result.index(), 1U);
  EXPECT_EQ(std::get<1>(result), 2);
  EXPECT_TRUE(slow_unwound);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(Race, ThreeBranchesWithVoidOnesAndTimeouts) {
  asio::io_context io;
  auto result = run(io, race(pending_forever(), sleep_for(1ms), pending_forever()));
  EXPECT_EQ(result.index(), 1U);

  bool unwound = false;
  auto timed_out = run(io, with_timeout(value_after(10s, 7, &unwound), 5ms));
  EXPECT_FALSE(timed_out.has_value());
  auto in_time = run(io, with_timeout(value_after(1ms, 7, &unwound), 5s));
  ASSERT_TRUE(in_time.has_value());
  EXPECT_EQ(*in_time, 7);
}

TEST(Race, CancellingTheWholeRaceCancelsEveryBranch) {
  asio::io_context io;
  bool a = false;
  bool b = false;
  auto outer = run(io, with_timeout(race(value_after(10s, 1, &a), value_after(10s, 2, &b)), 5ms));
  EXPECT_FALSE(outer.has_value());
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
}

TEST(ChangeSignal, WakesWaitersOfAnOlderGenerationOnly) {
  asio::io_context io;
  ChangeSignal signal;
  int woken = 0;
  const auto seen = signal.generation();
  for (int i = 0; i < 3; ++i) {
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
      co_await signal.wait(seen);
      ++woken;
    }, asio::detached);
  }
  io.poll();
  EXPECT_EQ(woken, 0);
  signal.notify();
  io.poll();
  EXPECT_EQ(woken, 3);
  // A waiter that already saw the new generation waits for the next one.
  io.restart();
  bool late = false;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> {
    co_await signal.wait(signal.generation());
    late = true;
  }, asio::detached);
  io.poll();
  EXPECT_FALSE(late);
  signal.notify();
  io.poll();
  EXPECT_TRUE(late);
}

}  // namespace
}  // namespace vexa::session
