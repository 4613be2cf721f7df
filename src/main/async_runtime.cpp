#include "main/async_runtime.h"

#include "base/thread_name.h"

#include <cstdio>
#include <functional>
#include <system_error>
#include <vector>

namespace vexa::main {

AsyncRuntime::AsyncRuntime() : work_(asio::make_work_guard(context_)) {}

AsyncRuntime::~AsyncRuntime() {
  work_.reset();
  context_.stop();
  first_.join();
}

namespace {

void run_worker(asio::io_context& context, unsigned index) {
  base::set_thread_name("runtime-" + std::to_string(index));
  context.run();
}

}  // namespace

std::expected<std::unique_ptr<AsyncRuntime>, std::string> AsyncRuntime::create(unsigned workers) {
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  std::unique_ptr<AsyncRuntime> runtime(new AsyncRuntime());
  // The UI thread builds the runtime on the way to the first prompt: it starts one worker, and
  // that one the others while the App starts.
  try {
    runtime->first_ = std::thread([&context = runtime->context_, workers] {
      std::vector<std::thread> others;
      for (unsigned i = 1; i < workers; ++i) {
        try {
          others.emplace_back(run_worker, std::ref(context), i);
        } catch (const std::system_error& e) {
          std::fprintf(stderr, "vexa: %u of %u runtime threads started: %s\n", i, workers, e.what());
          break;
        }
      }
      run_worker(context, 0);
      for (std::thread& other : others) other.join();
    });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return runtime;
}

}  // namespace vexa::main
