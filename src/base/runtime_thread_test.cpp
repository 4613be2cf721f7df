#include "base/runtime_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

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

}  // namespace
}  // namespace vexa::base
