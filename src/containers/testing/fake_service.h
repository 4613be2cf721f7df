// A scripted stand-in for the engine service on a Unix socket in a temporary folder, for the
// answers a real service does not give: each connection's request is read (head and
// Content-Length body), then the script answers it on the raw descriptor and the connection is
// closed.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/testing/temp_dir.h"

namespace vexa::containers::testing {

struct FakeRequest {
  std::string head;
  std::string body;
  [[nodiscard]] std::string_view request_line() const { return std::string_view(head).substr(0, head.find("\r\n")); }
};

class FakeConnection {
 public:
  explicit FakeConnection(int fd) : fd_(fd) {}
  // Writes all bytes; false once the client has gone.
  bool send(std::string_view bytes) const;
  // An answer with Content-Length.
  bool send_answer(int status, std::string_view body) const;
  // Reads what the client sends until it closes (up to `limit` bytes).
  [[nodiscard]] std::string receive_all(std::size_t limit = 1 << 20) const;
  [[nodiscard]] int fd() const { return fd_; }

 private:
  int fd_;
};

class FakeService {
 public:
  using Script = std::function<void(const FakeRequest&, FakeConnection&)>;
  explicit FakeService(Script script);
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;
  ~FakeService();

  [[nodiscard]] std::filesystem::path socket() const { return dir_.path() / "engine.sock"; }
  [[nodiscard]] std::vector<FakeRequest> requests() const;

 private:
  void serve(int fd);

  test_support::TempDir dir_;
  Script script_;
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::vector<FakeRequest> requests_;
  std::vector<std::thread> handlers_;
  std::thread acceptor_;
};

}  // namespace vexa::containers::testing
