// DisconnectCause: why a connection ended, recorded once (the first cause wins): nothing yet,
// the server stopped answering keepalives, the server closed it unasked, or the text of the
// error that ended it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace vexa::ssh_client {

class DisconnectCause {
 public:
  struct KeepaliveTimeout {
    friend bool operator==(const KeepaliveTimeout&, const KeepaliveTimeout&) = default;
  };
  struct ServerClosed {
    friend bool operator==(const ServerClosed&, const ServerClosed&) = default;
  };
  using Cause = std::variant<std::monostate, KeepaliveTimeout, ServerClosed, std::string>;

  void record_keepalive_timeout() { record(KeepaliveTimeout{}); }
  void record_server_closed() { record(ServerClosed{}); }
  void record_text(std::string text) { record(std::move(text)); }
  [[nodiscard]] Cause get() const {
    std::lock_guard lock(mutex_);
    return cause_;
  }

 private:
  void record(Cause cause) {
    std::lock_guard lock(mutex_);
    if (std::holds_alternative<std::monostate>(cause_)) cause_ = std::move(cause);
  }
  mutable std::mutex mutex_;
  Cause cause_;
};

}  // namespace vexa::ssh_client
