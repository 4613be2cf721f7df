// SessionIo: one libssh session in non-blocking mode on its thread's runtime.
//
// libssh is given one end of a socket pair; two pumps copy bytes between the other end and the
// real transport (a TCP stream, or a forwarded channel of a jump host). Every libssh call may
// consume input meant for another waiting operation, so nobody waits on the socket itself:
// operations that get SSH_AGAIN wait for the session's change signal, which the pumps raise
// each time bytes reach libssh or leave its side. A third task sends keepalives after each
// interval of silence its settings give and ends the connection when too many go unanswered.
#pragma once

#include <sys/types.h>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/local/stream_protocol.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>

#include "session/async.h"
#include "ssh_client/byte_stream.h"
#include "ssh_client/disconnect_cause.h"
#include "ssh_client/keepalive_settings.h"
#include "ssh_client/libssh_handles.h"
#include "ssh_client/ssh_error.h"

namespace vexa::ssh_client {

// Where libssh reaches the server and which user it signs in as.
struct SessionEndpoint {
  std::string host;
  std::uint16_t port = 22;
  std::string user;
};

// The one owner of a libssh channel. libssh frees every channel of a session itself when the
// session disconnects; the channel then reads as gone (null) here and is not freed twice.
class OwnedChannel {
 public:
  struct Slot {
    ssh_channel channel = nullptr;
  };
  OwnedChannel() = default;
  explicit OwnedChannel(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
  OwnedChannel(OwnedChannel&&) noexcept = default;
  OwnedChannel& operator=(OwnedChannel&& other) noexcept {
    if (this != &other) {
      reset();
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  ~OwnedChannel() { reset(); }
  [[nodiscard]] ssh_channel get() const { return slot_ ? slot_->channel : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    if (slot_ && slot_->channel != nullptr) libssh().ssh_channel_free(slot_->channel);
    if (slot_) slot_->channel = nullptr;
    slot_.reset();
  }

 private:
  std::shared_ptr<Slot> slot_;
};

// The most libssh takes from its socket in one poll.
inline constexpr std::size_t kLibsshReadChunk = 4096;

// The most a channel writer hands libssh in one call (see `SessionIo::outbound_has_room`).
// libssh cuts a write into packets of the channel's maximum packet less 10 bytes of headers:
// against OpenSSH's 32 KiB, a write of 32 KiB went out as one full packet and one of 10 bytes.
inline constexpr std::size_t kChannelWriteChunk = 32 * 1024 - 10;

class SessionIo : public std::enable_shared_from_this<SessionIo> {
 public:
  // A libssh session with the client settings over the transport; the pumps start at once.
  static std::expected<std::shared_ptr<SessionIo>, SshError> start(
      asio::any_io_executor executor, std::unique_ptr<ByteStream> transport,
      const SessionEndpoint& endpoint);
  SessionIo(const SessionIo&) = delete;
  SessionIo& operator=(const SessionIo&) = delete;
  ~SessionIo();

  [[nodiscard]] ssh_session session() const { return session_.get(); }
  [[nodiscard]] session::ChangeSignal& changed() { return changed_; }
  [[nodiscard]] const std::shared_ptr<DisconnectCause>& cause() const { return cause_; }

  // Repeats the libssh call while it answers `again`, waiting for traffic between tries.
  template <class F>
  asio::awaitable<int> drive(F&& call, int again = SSH_AGAIN) {
    for (;;) {
      const std::uint64_t seen = changed_.generation();
      const int rc = call();
      keep_nonblocking();
      if (rc != again) co_return rc;
      if (input_pending()) continue;
      co_await changed_.wait(seen);
    }
  }

  // A new channel of the session (not yet opened); empty when libssh could not make one.
  [[nodiscard]] OwnedChannel new_channel();

  // Whether libssh may be given more to send now: the pair toward the pump holds little, which
  // bounds what a fast writer queues. Writers wait for `changed` until this holds, hand over at
  // most `kChannelWriteChunk` at a time and call `flush_outbound` after each write.
  [[nodiscard]] bool outbound_has_room() const;
  // Has libssh write what it keeps back (it holds a write until its next poll), as far as the
  // pair has room; never waits.
  void flush_outbound();

  // Lets libssh handle the packets that have arrived. Channel reads stop doing that once the
  // server sent end-of-file, and the close that follows must still be seen.
  void process_input();

  // Sends "keepalive@openssh.com" wanting a reply (unless one is already waiting for its reply)
  // and waits for that reply; a connection that fails meanwhile also ends the wait.
  asio::awaitable<void> ping();

  // Records why the session failed after a libssh call reported an error: nothing when the
  // server said goodbye, else the library's text.
  void note_failure();

  // Starts the client's own keepalives: one after each interval of silence, and the end of the
  // connection once `count_max` intervals passed without an answer; none for a zero interval.
  // Only for signed-in connections.
  void start_keepalives(KeepaliveSettings settings);

  // Sends the disconnect message and waits until it has been handed to the transport. An error
  // when the session was no longer connected.
  asio::awaitable<std::expected<void, SshError>> disconnect();

  // Ends the pumps and the transport; libssh sees its end of the pair closed.
  void close();

  [[nodiscard]] bool transport_ended() const { return transport_ended_; }

  // Whether bytes wait in libssh's end of the pair. libssh reads at most 4 KiB per call, so a
  // caller told "again" must call once more before it waits for the next change: the pump's
  // signal for those bytes has already gone out.
  //
  // The bytes are counted once per batch: libssh takes one chunk per call, so after a count of
  // n bytes the next n / 4 KiB (rounded up, less one) askings answer yes without counting. A
  // yes for bytes that another caller took costs one more call that finds nothing.
  [[nodiscard]] bool input_pending();

 private:
  // Bytes libssh wrote into the pair that the pump has not read yet.
  [[nodiscard]] std::size_t queued_on_pair() const;
  // libssh makes its socket blocking once connected and then writes all it holds in one send,
  // a rekey's queue included, while the pump that empties the pair runs on this same thread: a
  // send larger than the pair's room would stop the thread for good. Non-blocking, libssh
  // writes what fits and keeps the rest for its next poll.
  void keep_nonblocking();
  SessionIo(asio::any_io_executor executor, std::unique_ptr<ByteStream> transport);
  asio::awaitable<void> pump_inbound();
  asio::awaitable<void> pump_outbound();
  asio::awaitable<void> reply_poller();
  asio::awaitable<void> keepalive_loop();

  asio::any_io_executor executor_;
  std::unique_ptr<ByteStream> transport_;
  asio::local::stream_protocol::socket pair_;  // our end
  int libssh_fd_ = -1;                         // libssh's end
  // What libssh_fd_ is open on. libssh closes its end once it took it (in ssh_free at the
  // latest), and the number may be another file's by then: only a descriptor still open on
  // this is closed here.
  std::pair<dev_t, ino_t> libssh_fd_file_{};
  SessionHandle session_;
  ssh_event event_ = nullptr;  // polls the session's socket for process_input
  session::ChangeSignal changed_;
  std::vector<std::weak_ptr<OwnedChannel::Slot>> channels_;
  std::shared_ptr<DisconnectCause> cause_ = std::make_shared<DisconnectCause>();
  std::chrono::steady_clock::time_point last_inbound_ = std::chrono::steady_clock::now();
  KeepaliveSettings keepalive_;
  std::uint32_t unanswered_keepalives_ = 0;
  bool ping_in_flight_ = false;
  std::uint64_t pings_answered_ = 0;
  session::ChangeSignal ping_answers_;
  // Shared with the keepalive task, which may finish after this object is gone.
  std::shared_ptr<asio::cancellation_signal> keepalive_cancel_ = std::make_shared<asio::cancellation_signal>();
  bool transport_ended_ = false;
  bool outbound_done_ = false;
  bool closed_ = false;
  bool disconnect_sent_ = false;
  bool kept_nonblocking_ = false;
  // Askings of input_pending left that answer yes before the bytes are counted again.
  std::size_t pending_answers_ = 0;
};

// Gives every later session's socket pair this send buffer on both ends (0: the system's). For
// stress runs: a tiny buffer makes every write meet a full pair.
void set_pair_send_buffer(int bytes);

}  // namespace vexa::ssh_client
