// Runtime threads and their count.
#include "base/runtime_thread.h"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "base/thread_name.h"

namespace vexa::base {

namespace {

constexpr std::size_t kStackSize = 2 * 1024 * 1024;

struct RunningThreads {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t count = 0;

  void add() {
    std::lock_guard lock(mutex);
    ++count;
  }
  void remove() {
    {
      std::lock_guard lock(mutex);
      --count;
    }
    ended.notify_all();
  }
};

// Never destroyed: a thread may still be leaving while the process runs its static destructors.
RunningThreads& running_threads() {
  static auto* threads = new RunningThreads();
  return *threads;
}

struct Start {
  std::string name;
  std::function<void()> body;
  void (*at_end)();
};

void* run_thread(void* raw) {
  auto* start = static_cast<Start*>(raw);
  void (*const at_end)() = start->at_end;
  {
    std::unique_ptr<Start> owned(start);
    set_thread_name(owned->name);
    owned->body();
  }
  if (at_end != nullptr) at_end();
  running_threads().remove();
  return nullptr;
}

}  // namespace

std::expected<void, IoError> start_runtime_thread(std::string_view name, std::function<void()> body,
                                                 void (*at_end)()) {
  auto* start = new Start{std::string(name), std::move(body), at_end};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackSize);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  running_threads().add();
  pthread_t thread;
  const int rc = pthread_create(&thread, &attributes, run_thread, start);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    running_threads().remove();
    delete start;
    return std::unexpected(IoError::from_errno(rc));
  }
  return {};
}

std::expected<void, IoError> start_plain_runtime_thread(std::string_view name,
                                                        std::function<void()> body) {
  return start_runtime_thread(name, std::move(body), nullptr);
}

bool wait_for_runtime_threads(std::chrono::steady_clock::duration limit) {
  auto& threads = running_threads();
  std::unique_lock lock(threads.mutex);
  return threads.ended.wait_for(lock, limit, [&] { return threads.count == 0; });
}

}  // namespace vexa::base
