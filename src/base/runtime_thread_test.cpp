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

}  // namespace
}  // namespace vexa::base
