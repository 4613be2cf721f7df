// Python's http.server on a free loopback port, serving a folder, for tests of forwards.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/testing/peer_process.h"
#include "ssh_client/testing/sshd.h"

namespace vexa::test_support {

// python3 -m http.server on a free loopback port, serving a folder.
class HttpServer {
 public:
  explicit HttpServer(const std::filesystem::path& folder) : port_(free_port()) {
    const std::string port = std::to_string(port_);
    pid_ = fork_peer([&] {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("python3", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1", "--directory",
               folder.c_str(), nullptr);
    });
    for (int i = 0; i < 200 && !connectable(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ~HttpServer() { stop_peer(pid_); }
  std::uint16_t port() const { return port_; }

 private:
  std::uint16_t port_;
  pid_t pid_ = -1;
};

}  // namespace vexa::test_support
