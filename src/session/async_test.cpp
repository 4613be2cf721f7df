// Races, timeouts and cross-thread waits on a single-threaded io_context.
#include "session/async.h"

#include <gtest/gtest.h>

#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <thread>

namespace vexa::session {
namespace {

using namespace std::chrono_literals;

// Exercises races, timeouts, joint waits and change signals, mostly by setting waits of a few
// milliseconds against ten-second ones. run starts a task detached, drains the io_context and
// hands back the value; the task must produce one, since the optional is dereferenced unchecked.
// The guard in value_after shows whether a dropped coroutine's frame was destroyed.
template <class T>
T run(asio::io_context& io, asio::awaitable<T> task) {
  std::optional<T> out;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> { out = co_await std::move(task); },
                 asio::detached);
  io.run();
  // Running out of work leaves the context stopped; without the restart a second run on the same
  // io would return at once with no value.
  io.restart();
  return std::move(*out);
}

// Marks when its frame is destroyed, so a test can see that a losing branch unwound.
struct Unwound {
  bool* flag;
  ~Unwound() { *flag = true; }
};

asio::awaitable<int> value_after(std::chrono::milliseconds delay, int value, bool* unwound) {
  // The guard lives in the frame, so the flag is set on a normal return as well as on a cancel.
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
  // Well under the loser's 10 s, so its timer was cancelled and not waited out.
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
  // At 5 ms the outer race drops its first branch, the inner race, and the cancel has to pass
  // through that to both sleeps.
  auto outer = run(io, with_timeout(race(value_after(10s, 1, &a), value_after(10s, 2, &b)), 5ms));
  EXPECT_FALSE(outer.has_value());
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
}

TEST(AllTogether, ValuesComeInTheOrderGivenAndACancelReachesEveryOperation) {
  asio::io_context io;
  // Five at once, the first given waiting for the second, the second for the third and so on:
  // run one after another they would never end.
  std::vector<ChangeSignal> done(5);
  std::vector<int> finished;
  // The coroutines reach these captures through the closure, so operation has to outlive them.
  const auto operation = [&](int i) -> asio::awaitable<int> {
    if (i < 4) co_await done[static_cast<std::size_t>(i + 1)].wait(0);
    finished.push_back(i);
    done[static_cast<std::size_t>(i)].notify();
    co_return i * 10;
  };
  std::vector<asio::awaitable<int>> operations;
  for (int i = 0; i < 5; ++i) operations.push_back(operation(i));
  EXPECT_EQ(run(io, all_together(std::move(operations))), (std::vector<int>{0, 10, 20, 30, 40}));
  // Operation 4 waits for nothing and ends first; its notify frees 3, and so on down to 0.
  EXPECT_EQ(finished, (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(run(io, all_together(std::vector<asio::awaitable<int>>{})), std::vector<int>{});

  bool a = false, b = false, c = false;
  std::vector<asio::awaitable<int>> waiting;
  waiting.push_back(value_after(10s, 1, &a));
  waiting.push_back(value_after(10s, 2, &b));
  waiting.push_back(value_after(10s, 3, &c));
  auto outer = run(io, with_timeout(all_together(std::move(waiting)), 5ms));
  EXPECT_FALSE(outer.has_value());
  EXPECT_TRUE(a && b && c);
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
  // poll runs what is ready and returns, leaving the three coroutines waiting at generation 0.
  io.poll();
  EXPECT_EQ(woken, 0);
  signal.notify();
  io.poll();
  EXPECT_EQ(woken, 3);
  // A waiter that already saw the new generation waits for the next one.
  io.restart();
  bool late = false;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> {
    // The generation is 1 by now, so this wait holds until the second notify makes it 2.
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
