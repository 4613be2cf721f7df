/*
 * Serves one scripted answer per connection on a Unix stream socket. An acceptor thread starts a
 * handler thread for each client; the handler reads a request, records it, passes it to the script
 * and closes the descriptor. Handlers and callers share the recorded requests under one mutex.
 * Destruction wakes the acceptor through a pipe and then waits for the handlers, so a script that
 * never returns holds it up.
 */
#include "containers/testing/fake_service.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "base/http_head.h"

namespace vexa::containers::testing {

// The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
// into a false result where SIGPIPE would end the test process.
bool FakeConnection::send(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool FakeConnection::send_answer(int status, std::string_view body) const {
  return send("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + std::string(body));
}

std::string FakeConnection::receive_all(std::size_t limit) const {
  std::string all;
  char block[4096];
  while (all.size() < limit) {
    const ssize_t got = ::recv(fd_, block, sizeof block, 0);
    if (got <= 0) break;
    all.append(block, static_cast<std::size_t>(got));
  }
  return all;
}

FakeService::FakeService(Script script) : script_(std::move(script)) {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket().string();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 64);
  (void)::pipe(stop_pipe_);
  // The socket is already listening here, so a client may connect as soon as the constructor
  // returns, even before this thread first runs.
  acceptor_ = std::thread([this] {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) return;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      handlers_.emplace_back([this, fd] { serve(fd); });
    }
  });
}

FakeService::~FakeService() {
  (void)!::write(stop_pipe_[1], "x", 1);
  // The acceptor is joined first: after that nothing adds to handlers_, and the loop below can
  // walk it without the lock.
  acceptor_.join();
  for (auto& handler : handlers_) handler.join();
  ::close(listener_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::vector<FakeRequest> FakeService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeService::serve(int fd) {
  std::string bytes;
  char block[4096];
  std::optional<std::size_t> end;
  while (!(end = base::find_http_head_end(bytes))) {
    const ssize_t got = ::recv(fd, block, sizeof block, 0);
    if (got <= 0) {
      ::close(fd);
      return;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
  FakeRequest request;
  request.head = bytes.substr(0, *end + 4);
  // A read can run past the blank line, so whatever followed its four bytes is already the start
  // of the body.
  request.body = bytes.substr(*end + 4);
  const auto head = base::parse_http_request_head(request.head);
  const auto length = head ? base::http_content_length(head->headers) : std::nullopt;
  // A head that does not parse, or has no usable Content-Length, counts as a body of zero bytes,
  // and nothing more is read.
  const std::size_t want = length && length->has_value() ? static_cast<std::size_t>(**length) : 0;
  while (request.body.size() < want) {
    const ssize_t got = ::recv(fd, block, sizeof block, 0);
    if (got <= 0) break;
    request.body.append(block, static_cast<std::size_t>(got));
  }
  {
    std::lock_guard lock(mutex_);
    // Recorded before the script answers, so a test that has its answer also finds the request in
    // requests(). The lock is released before the script runs, which may therefore block or call
    // requests() itself.
    requests_.push_back(request);
  }
  FakeConnection connection(fd);
  script_(request, connection);
  ::close(fd);
}

}  // namespace vexa::containers::testing
