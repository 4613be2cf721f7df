// Connection: one stream socket to the service (Asio's local stream protocol connects it), read
// and written through its descriptor with poll, so every wait has a deadline and can be cut
// short by a cancel event or by shutdown() from another thread. Failures are errno values:
// ETIMEDOUT for a passed deadline, ECANCELED for a set cancel event.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/unique_fd.h"
#include "containers/deadline.h"
#include "containers/shared_event.h"

namespace vexa::containers {

// sun_path holds 108 bytes with its terminating NUL.
inline constexpr std::size_t kMaxSocketPath = 107;

class Connection {
 public:
  // Connects to a Unix socket; ENAMETOOLONG past kMaxSocketPath bytes. A listener whose queue
  // is full is retried until the deadline.
  [[nodiscard]] static std::expected<Connection, int> connect(const std::filesystem::path& socket,
                                                              const Deadline& deadline);

  // A connected stream socket: one end of a socketpair, or a connection made above.
  explicit Connection(base::UniqueFd fd);

  // Bytes read, 0 at the end of the stream (the peer closed, or shutdown() was called).
  [[nodiscard]] std::expected<std::size_t, int> read_some(std::span<char> buffer, const Deadline& deadline,
                                                          const SharedEvent* cancel = nullptr) const;

  // Writes every byte; EPIPE once the peer or shutdown() closed the stream.
  [[nodiscard]] std::expected<void, int> write_all(std::string_view bytes, const Deadline& deadline,
                                                   const SharedEvent* cancel = nullptr) const;

  // Ends both directions: blocked and later reads see the end, writes fail. Safe from any thread
  // while the connection lives.
  void shutdown() const;

  // Ends the sending direction only (the peer sees the end of the request body).
  void shutdown_send() const;

  [[nodiscard]] int fd() const { return fd_.get(); }

 private:
  // Waits until the descriptor is ready for `events`; ETIMEDOUT or ECANCELED otherwise.
  [[nodiscard]] std::expected<void, int> wait(short events, const Deadline& deadline,
                                              const SharedEvent* cancel) const;

  base::UniqueFd fd_;
};

}  // namespace vexa::containers
