// Connecting with Asio and waiting with poll.
#include "containers/connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <asio/local/stream_protocol.hpp>

#include <cerrno>
#include <chrono>
#include <thread>

#include "containers/thread_rule.h"

namespace vexa::containers {

namespace {

// Sockets are only opened and connected here, never run asynchronously: one context serves all.
asio::io_context& socket_context() {
  // A local static is built on the first call, and the language makes that happen once even when
  // several threads arrive together.
  static asio::io_context context;
  return context;
}

}  // namespace

std::expected<Connection, int> Connection::connect(const std::filesystem::path& socket, const Deadline& deadline) {
  check_engine_thread();
  const std::string& path = socket.native();
  // Tested before the endpoint is built, because Asio's endpoint constructor throws on a path that
  // is too long, while this function reports errno values.
  if (path.size() > kMaxSocketPath) return std::unexpected(ENAMETOOLONG);
  asio::local::stream_protocol::socket stream(socket_context());
  std::error_code error;
  stream.open(asio::local::stream_protocol(), error);
  if (error) return std::unexpected(error.value());
  stream.non_blocking(true, error);
  if (error) return std::unexpected(error.value());
  const asio::local::stream_protocol::endpoint endpoint(path);
  for (;;) {
    stream.connect(endpoint, error);
    // A Unix listener with a full queue refuses with EAGAIN instead of queueing the connect.
    if (error != std::errc::resource_unavailable_try_again && error != std::errc::operation_would_block) break;
    // The deadline is looked at after an attempt, so even a deadline that has already passed gets
    // one try.
    if (has_passed(deadline)) return std::unexpected(ETIMEDOUT);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (error) return std::unexpected(error.value());
  // release() gives up ownership, so the Asio socket's destructor does not close the descriptor
  // that the Connection now owns.
  return Connection(base::UniqueFd(stream.release(error)));
}

// The flags are set here and not only in connect(), so one end of a socketpair gets them too.
// read_some() and write_all() depend on O_NONBLOCK: on a blocking descriptor they would hang in
// the system call and never reach wait(), where the deadline and the cancel event are watched.
Connection::Connection(base::UniqueFd fd) : fd_(std::move(fd)) {
  const int flags = ::fcntl(fd_.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd_.get(), F_SETFL, flags | O_NONBLOCK);
  ::fcntl(fd_.get(), F_SETFD, FD_CLOEXEC);
}

std::expected<void, int> Connection::wait(short events, const Deadline& deadline, const SharedEvent* cancel) const {
  for (;;) {
    // poll skips an entry whose descriptor is negative, so -1 stands for "no cancel event".
    pollfd fds[2] = {{fd_.get(), events, 0}, {cancel ? cancel->fd() : -1, POLLIN, 0}};
    const int ready = ::poll(fds, cancel ? 2 : 1, poll_timeout_ms(deadline));
    if (ready < 0) {
      // The next pass works out the timeout from the deadline again, so signals do not lengthen
      // the wait.
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    // Tested first: when data and a cancel are ready together, the cancel wins.
    if (cancel && fds[1].revents != 0) return std::unexpected(ECANCELED);
    // Errors and hang-ups are left for the read or write to report.
    if (fds[0].revents != 0) return {};
    if (has_passed(deadline)) return std::unexpected(ETIMEDOUT);
  }
}

std::expected<std::size_t, int> Connection::read_some(std::span<char> buffer, const Deadline& deadline,
                                                      const SharedEvent* cancel) const {
  // This 0 looks the same as the end of the stream, so callers that look for the end need a buffer
  // with room.
  if (buffer.empty()) return 0;
  for (;;) {
    if (cancel && cancel->is_set()) return std::unexpected(ECANCELED);
    // Reading comes before waiting, so bytes that are already there are returned even when the
    // deadline has passed.
    const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(errno);
    if (auto ready = wait(POLLIN, deadline, cancel); !ready) return std::unexpected(ready.error());
  }
}

// On failure part of the bytes may already be sent, and the error does not say how many.
std::expected<void, int> Connection::write_all(std::string_view bytes, const Deadline& deadline,
                                               const SharedEvent* cancel) const {
  while (!bytes.empty()) {
    if (cancel && cancel->is_set()) return std::unexpected(ECANCELED);
    // MSG_NOSIGNAL: a closed peer is EPIPE, not a signal that ends the program.
    const ssize_t sent = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent >= 0) {
      // A short send is normal: if 4 of 10 bytes are taken, the next pass sends the other 6.
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(errno);
    if (auto ready = wait(POLLOUT, deadline, cancel); !ready) return std::unexpected(ready.error());
  }
  return {};
}

// The descriptor stays open, so its number cannot be reused while another thread is still polling
// or reading it.
void Connection::shutdown() const { ::shutdown(fd_.get(), SHUT_RDWR); }

void Connection::shutdown_send() const { ::shutdown(fd_.get(), SHUT_WR); }

}  // namespace vexa::containers
