#include "base/testing/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

namespace vexa::test_support {

int listen_on_loopback(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 16);
  // The port was left at 0, so the kernel picked one at bind; getsockname reads back which.
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  port = ntohs(address.sin_port);
  return fd;
}

base::UniqueFd connect_loopback(std::uint16_t port) {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fd.reset();
  return fd;
}

// The connection is a temporary and closes on return, but the listener has still seen it.
bool connectable(std::uint16_t port) { return connect_loopback(port).valid(); }

namespace {

// Whether /proc/net/tcp has a socket in that state (its hex code) with the port at its local or
// remote end.
bool in_socket_table(std::uint16_t port, bool remote_end, std::string_view state) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  // The table writes ports as four hex digits: 8080 is looked for as ":1F90".
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, code;
    fields >> slot >> local >> remote >> code;
    if (code == state && (remote_end ? remote : local).ends_with(suffix)) return true;
  }
  return false;
}

}  // namespace

bool listening_on(std::uint16_t port) { return in_socket_table(port, false, "0A"); }

// Looks at the remote end, so it finds the client's socket; the server's accepted one has the port
// at its local end.
bool connected_to(std::uint16_t port) { return in_socket_table(port, true, "01"); }

std::uint16_t free_port() {
  static std::mutex mutex;
  // 0 means that no starting point has been drawn yet.
  static std::uint16_t next = 0;
  std::lock_guard lock(mutex);
  const auto kernel_choice = [] {
    std::uint16_t port = 0;
    ::close(listen_on_loopback(port));
    return port;
  };
  // Stays at this value when the file cannot be opened.
  int ephemeral_low = 32768;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeral_low;
  const int low = 10000;
  const int count = ephemeral_low - low;
  // With the range starting at 32768 there are 22768 candidates; starting at 1024, the count is
  // negative and the kernel chooses.
  if (count < 1000) return kernel_choice();  // no room below the range
  // A random start keeps test processes running side by side from trying the same ports in step.
  if (next == 0) next = static_cast<std::uint16_t>(low + std::random_device()() % count);
  const std::filesystem::path locks = "/tmp/vexa-test-ports";
  std::filesystem::create_directories(locks);
  for (int tried = 0; tried < count; ++tried) {
    const std::uint16_t port = next;
    // Wraps within the candidates: after 32767 comes 10000 when the range starts at 32768.
    next = static_cast<std::uint16_t>(next + 1 >= ephemeral_low ? low : next + 1);
    // Kept open (and locked) until the process ends.
    const int held = ::open((locks / std::to_string(port)).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (held < 0) continue;
    // flock belongs to the open file, so a port this process already holds is refused here too,
    // once the walk has come round.
    if (::flock(held, LOCK_EX | LOCK_NB) != 0) {
      ::close(held);
      continue;
    }
    // The lock binds only those who ask for it; the bind fails if any other program has the port.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    if (bound) return port;
    ::close(held);
  }
  return kernel_choice();
}

}  // namespace vexa::test_support
