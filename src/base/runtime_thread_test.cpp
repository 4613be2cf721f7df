#include "base/runtime_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/wait_until.h"

namespace vexa::base {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<std::atomic<bool>> captured_alive;
std::atomic<bool> captured_alive_at_end{true};  // stays so when the end hook never runs

void end_hook() { captured_alive_at_end = captured_alive->load(); }

// The count drops only once the body and what it captured are gone and then the end hook ran.
TEST(RuntimeThread, CountsAThreadUntilItsBodyItsStateAndItsEndHookAreDone) {
  std::promise<void> release;
  auto released = release.get_future().share();
  auto alive = captured_alive = std::make_shared<std::atomic<bool>>(true);
  // Slow to let go, so a count that dropped before the body's captures were gone shows.
  std::shared_ptr<int> held(new int(0), [alive](int* value) {
    std::this_thread::sleep_for(50ms);
    alive->store(false);
    delete value;
  });
  ASSERT_TRUE(start_runtime_thread("test", [released, held = std::move(held)] { released.wait(); },
                                   end_hook));
  EXPECT_FALSE(wait_for_runtime_threads(50ms));
  release.set_value();
  ASSERT_TRUE(wait_for_runtime_threads(30s));
  EXPECT_FALSE(alive->load());
  EXPECT_FALSE(captured_alive_at_end);
}

std::atomic<bool> thread_storage_gone{false};

// Slow to let go, as a thread's own storage is freed after its body and the count's drop.
struct SlowThreadStorage {
  ~SlowThreadStorage() {
    std::this_thread::sleep_for(50ms);
    thread_storage_gone = true;
  }
};

// A thread still tearing its storage down when the process exits crashes the leak checker, so
// the wait returns only once the ended threads are wholly gone.
TEST(RuntimeThread, TheWaitEndsOnlyOnceEndedThreadsHaveLeftTheProcess) {
  thread_storage_gone = false;
  ASSERT_TRUE(start_plain_runtime_thread("test", [] {
    thread_local SlowThreadStorage storage;
    (void)&storage;
  }));
  ASSERT_TRUE(wait_for_runtime_threads(30s));
  EXPECT_TRUE(thread_storage_gone);
}

// A call that never returns (a keyring that does not answer) must not hold up the end.
TEST(RuntimeThread, TheWaitDoesNotCountAnUnwaitedThread) {
  std::promise<void> release;
  auto released = release.get_future().share();
  ASSERT_TRUE(start_unwaited_thread("test", [released] { released.wait(); }));
  EXPECT_TRUE(wait_for_runtime_threads(0s));
  release.set_value();
}

// The writable mappings of a runtime thread's stack size (2 MiB): the stacks of running threads,
// of ended ones not joined yet, and those the system keeps for new threads (40 MiB of them).
std::size_t mapped_stacks() {
  std::ifstream maps("/proc/self/maps");
  std::size_t count = 0;
  for (std::string line; std::getline(maps, line);) {
    unsigned long from = 0, to = 0;
    char mode[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, mode) == 3 && to - from == 2u << 20 &&
        mode[0] == 'r' && mode[1] == 'w') {
      ++count;
    }
  }
  return count;
}

// Threads that end together with none started after them are joined all the same: each keeps its
// stack mapped until it is, and fifty closed tabs left a hundred stacks behind.
TEST(RuntimeThread, ThreadsEndingTogetherLeaveTheirStacksToNoOne) {
  constexpr std::size_t kThreads = 64;  // 128 MiB of stacks, past what the system keeps
  const std::size_t before = mapped_stacks();
  std::latch go(1);
  std::atomic<std::size_t> ended{0};
  for (std::size_t i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(start_plain_runtime_thread("test", [&] {
      go.wait();
      ++ended;
    }));
  }
  EXPECT_GE(mapped_stacks(), kThreads);
  go.count_down();
  ASSERT_TRUE(test_support::wait_until([&] { return ended == kThreads; }, 10s));
  // The system's 40 MiB of kept stacks, and the last thread to end.
  EXPECT_TRUE(test_support::wait_until([&] { return mapped_stacks() <= before + 21; }, 10s))
      << mapped_stacks() << " stacks mapped, " << before << " before";
  ASSERT_TRUE(wait_for_runtime_threads(30s));
}

// Resident memory of the process, from the system's count of its pages (unused where the test
// below is skipped).
[[maybe_unused]] std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The memory a thread freed below a block still live goes back when the thread ends.
TEST(RuntimeThread, WhatAnEndedThreadFreedGoesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "glibc's allocator only";
#else
  constexpr std::size_t kBlocks = 256;
  constexpr std::size_t kBlockBytes = 32u << 10;  // below the size glibc maps on its own
  const std::size_t before = resident_bytes();
  auto kept = std::make_shared<std::unique_ptr<char[]>>();
  ASSERT_TRUE(start_plain_runtime_thread("test", [kept] {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::size_t i = 0; i < kBlocks; ++i) {
      blocks.push_back(std::make_unique<char[]>(kBlockBytes));
      std::memset(blocks.back().get(), 1, kBlockBytes);
    }
    // Above them, too big for the blocks the vector freed: the arena's top cannot shrink.
    *kept = std::make_unique<char[]>(4000);
  }));
  ASSERT_TRUE(wait_for_runtime_threads(30s));
  EXPECT_LT(resident_bytes(), before + (kBlocks * kBlockBytes) / 4)
      << (resident_bytes() - before) / 1024 << " KiB more resident";
#endif
}

}  // namespace
}  // namespace vexa::base
