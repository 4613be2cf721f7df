// Runtime threads and their count.
#include "base/runtime_thread.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/free_heap.h"
#include "base/thread_name.h"

namespace vexa::base {

namespace {

constexpr std::size_t kStackSize = 2 * 1024 * 1024;

// Threads are joinable: one that has ended is still tearing its own storage down, and the leak
// checker crashes on such a thread when the process exits, so ended threads are joined. Until
// then each holds its stack: a thread that ends joins those that ended before it, so threads
// ending together (a hundred when fifty tabs close) leave one behind, not all.
struct RunningThreads {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t count = 0;
  std::vector<pthread_t> to_join;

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
  void finish(pthread_t self, bool counted) {
    std::vector<pthread_t> ended_before;
    {
      std::lock_guard lock(mutex);
      if (counted) --count;
      ended_before.swap(to_join);
      to_join.push_back(self);
    }
    ended.notify_all();
    for (const pthread_t thread : ended_before) pthread_join(thread, nullptr);
  }
  void join_ended() {
    std::vector<pthread_t> joining;
    {
      std::lock_guard lock(mutex);
      joining.swap(to_join);
    }
    for (const pthread_t thread : joining) pthread_join(thread, nullptr);
  }
};

// Never destroyed: a thread may still be leaving while the process runs its static destructors.
RunningThreads& running_threads() {
  static auto* threads = new RunningThreads();
  return *threads;
}

// Runs before the leak checker's own exit handler, which was registered first.
void join_ended_at_exit() {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit([] { running_threads().join_ended(); }); });
}

struct Start {
  std::string name;
  std::function<void()> body;
  void (*at_end)();
  bool counted;
};

void* run_thread(void* raw) {
  auto* start = static_cast<Start*>(raw);
  void (*const at_end)() = start->at_end;
  const bool counted = start->counted;
  {
    std::unique_ptr<Start> owned(start);
    set_thread_name(owned->name);
    owned->body();
  }
  if (at_end != nullptr) at_end();
  // What the thread freed lies in its arena, most of it after the trim that the close of its
  // tab ran: a reader's last buffers, its queue.
  return_free_heap();
  running_threads().finish(pthread_self(), counted);
  return nullptr;
}

std::expected<void, IoError> start_thread(std::string_view name, std::function<void()> body,
                                          void (*at_end)(), bool counted) {
  auto* start = new Start{std::string(name), std::move(body), at_end, counted};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackSize);
  join_ended_at_exit();
  running_threads().join_ended();
  if (counted) running_threads().add();
  pthread_t thread;
  const int rc = pthread_create(&thread, &attributes, run_thread, start);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    if (counted) running_threads().remove();
    delete start;
    return std::unexpected(IoError::from_errno(rc));
  }
  return {};
}

}  // namespace

std::expected<void, IoError> start_runtime_thread(std::string_view name, std::function<void()> body,
                                                 void (*at_end)()) {
  return start_thread(name, std::move(body), at_end, true);
}

std::expected<void, IoError> start_plain_runtime_thread(std::string_view name,
                                                        std::function<void()> body) {
  return start_runtime_thread(name, std::move(body), nullptr);
}

std::expected<void, IoError> start_unwaited_thread(std::string_view name, std::function<void()> body) {
  return start_thread(name, std::move(body), nullptr, false);
}

bool wait_for_runtime_threads(std::chrono::steady_clock::duration limit) {
  auto& threads = running_threads();
  std::unique_lock lock(threads.mutex);
  const bool none = threads.ended.wait_for(lock, limit, [&] { return threads.count == 0; });
  lock.unlock();
  threads.join_ended();
  return none;
}

}  // namespace vexa::base
