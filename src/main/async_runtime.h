// AsyncRuntime: the process's asynchronous runtime: one Asio I/O context run by a pool of
// worker threads ("vexa-runtime-N") with sockets and timers. Start-up builds it on the first
// resume; the shut-down stops it before the App goes.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vexa::main {

class AsyncRuntime {
 public:
  // workers: 0 for one per processor. The error is the system's reason the first would not start;
  // where the others run short, fewer run and standard error says so.
  static std::expected<std::unique_ptr<AsyncRuntime>, std::string> create(unsigned workers = 0);
  // Stops the context and joins every worker.
  ~AsyncRuntime();
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  asio::any_io_executor executor() { return context_.get_executor(); }

 private:
  AsyncRuntime();
  asio::io_context context_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  // The first worker, which starts and joins the others.
  std::thread first_;
};

}  // namespace vexa::main
