// The pumps between a libssh session's socket pair and its transport, and the keepalives.
#include "ssh_client/session_io.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/auxv.h>
#include <sys/ioctl.h>
#if defined(__aarch64__)
#include <asm/hwcap.h>
#endif
#include <sys/socket.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <mutex>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "ssh_client/libcrypto_api.h"

namespace vexa::ssh_client {

namespace {

constexpr std::size_t kPumpBuffer = 64 * 1024;
// Bytes waiting in the pair below which libssh may write again. With one chunk held back on
// top, this stays well inside a socket pair's send buffer (about 208 KiB).
constexpr std::size_t kOutboundHighWater = 64 * 1024;

// Signature algorithms the client signs with; no certificates (their identities are skipped).
// "ssh-rsa" last: the SHA-1 fallback for servers that announce no "server-sig-algs".
constexpr const char* kPublicKeyTypes =
    "ssh-ed25519,ecdsa-sha2-nistp521,ecdsa-sha2-nistp384,ecdsa-sha2-nistp256,"
    "sk-ssh-ed25519@openssh.com,sk-ecdsa-sha2-nistp256@openssh.com,rsa-sha2-512,rsa-sha2-256,"
    "ssh-rsa";

// libssh's own ciphers with AES-GCM first, for processors with AES and carry-less multiply
// instructions: there it costs this side and the server a fraction of what ChaCha20-Poly1305
// does per byte, which a bulk transfer on a busy machine feels. Elsewhere libssh's own order
// (ChaCha20-Poly1305 first, the faster one without them) stays.
constexpr const char* kAesFirstCiphers =
    "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,aes256-ctr,aes192-ctr,"
    "aes128-ctr";

bool aes_in_hardware() {
#if defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("pclmul");
  return has;
#elif defined(__aarch64__)
  static const bool has = (::getauxval(AT_HWCAP) & HWCAP_AES) != 0 && (::getauxval(AT_HWCAP) & HWCAP_PMULL) != 0;
  return has;
#else
  return false;
#endif
}

std::atomic<int> pair_send_buffer{0};

}  // namespace

void set_pair_send_buffer(int bytes) { pair_send_buffer.store(bytes, std::memory_order_relaxed); }

std::expected<void, std::string> ensure_libssh_initialised() {
  const auto& loaded = load_libssh();
  if (!loaded) return std::unexpected(loaded.error());
  static std::once_flag once;
  std::call_once(once, [] { libssh().ssh_init(); });
  return {};
}

void release_thread_crypto_state() {
  if (const LibcryptoApi* crypto = libcrypto_if_mapped()) crypto->OPENSSL_thread_stop();
}

std::string libssh_error(ssh_session session) {
  const char* text = libssh().ssh_get_error(session);
  return text != nullptr ? text : "";
}

SessionIo::SessionIo(asio::any_io_executor executor, std::unique_ptr<ByteStream> transport)
    : executor_(executor), transport_(std::move(transport)), pair_(executor) {}

SessionIo::~SessionIo() {
  // ssh_free frees the channels that are left.
  for (const auto& weak : channels_) {
    if (auto slot = weak.lock()) slot->channel = nullptr;
  }
  if (event_ != nullptr) {
    libssh().ssh_event_remove_session(event_, session_.get());
    libssh().ssh_event_free(event_);
  }
  session_.reset();
  struct stat now {};
  if (libssh_fd_ >= 0 && ::fstat(libssh_fd_, &now) == 0 &&
      std::pair(now.st_dev, now.st_ino) == libssh_fd_file_) {
    ::close(libssh_fd_);
  }
}

void SessionIo::process_input() {
  if (!session_ || closed_) return;
  if (event_ == nullptr) {
    event_ = libssh().ssh_event_new();
    if (event_ != nullptr && libssh().ssh_event_add_session(event_, session_.get()) != SSH_OK) {
      libssh().ssh_event_free(event_);
      event_ = nullptr;
    }
  }
  if (event_ != nullptr) libssh().ssh_event_dopoll(event_, 0);
}

std::expected<std::shared_ptr<SessionIo>, SshError> SessionIo::start(
    asio::any_io_executor executor, std::unique_ptr<ByteStream> transport,
    const SessionEndpoint& endpoint) {
  if (auto ready = ensure_libssh_initialised(); !ready) return std::unexpected(library_unavailable(ready.error()));
  std::shared_ptr<SessionIo> io(new SessionIo(executor, std::move(transport)));
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
    return std::unexpected(SshError{ssh_errors::Runtime{base::IoError::from_errno(errno)}});
  }
  io->libssh_fd_ = fds[1];
  if (struct stat opened{}; ::fstat(fds[1], &opened) == 0)
    io->libssh_fd_file_ = {opened.st_dev, opened.st_ino};
  if (const int size = pair_send_buffer.load(std::memory_order_relaxed); size > 0) {
    for (int fd : fds) ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  }
  std::error_code error;
  io->pair_.assign(asio::local::stream_protocol(), fds[0], error);
  if (error) {
    ::close(fds[0]);
    return std::unexpected(SshError{ssh_errors::Runtime{base::IoError::from_errno(error.value())}});
  }

  io->session_.reset(libssh().ssh_new());
  ssh_session s = io->session_.get();
  if (s == nullptr) return std::unexpected(SshError{ssh_errors::Channel{"could not create an SSH session"}});
  // libssh reads neither the OpenSSH configuration nor known_hosts: the program's own reader
  // and store decide.
  const bool no = false;
  const int quiet = SSH_LOG_NOLOG;
  const std::uint64_t rekey_bytes = std::uint64_t{1} << 30;
  const std::uint32_t rekey_seconds = 3600;
  const unsigned port = endpoint.port;
  socket_t fd = io->libssh_fd_;
  const auto set = [&](ssh_options_e option, const void* value) {
    return libssh().ssh_options_set(s, option, value) == SSH_OK;
  };
  const bool ok = set(SSH_OPTIONS_PROCESS_CONFIG, &no) && set(SSH_OPTIONS_LOG_VERBOSITY, &quiet) &&
                  set(SSH_OPTIONS_HOST, endpoint.host.c_str()) && set(SSH_OPTIONS_PORT, &port) &&
                  set(SSH_OPTIONS_USER, endpoint.user.c_str()) && set(SSH_OPTIONS_KNOWNHOSTS, "/dev/null") &&
                  set(SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null") && set(SSH_OPTIONS_REKEY_DATA, &rekey_bytes) &&
                  set(SSH_OPTIONS_REKEY_TIME, &rekey_seconds) &&
                  set(SSH_OPTIONS_PUBLICKEY_ACCEPTED_TYPES, kPublicKeyTypes) && set(SSH_OPTIONS_FD, &fd) &&
                  (!aes_in_hardware() ||
                   (set(SSH_OPTIONS_CIPHERS_C_S, kAesFirstCiphers) && set(SSH_OPTIONS_CIPHERS_S_C, kAesFirstCiphers)));
  if (!ok) return std::unexpected(SshError{ssh_errors::Channel{libssh_error(s)}});
  libssh().ssh_set_blocking(s, 0);

  asio::co_spawn(executor, io->pump_inbound(), asio::detached);
  asio::co_spawn(executor, io->pump_outbound(), asio::detached);
  return io;
}

bool SessionIo::input_pending() {
  if (pending_answers_ > 0 && libssh_fd_ >= 0) {
    --pending_answers_;
    return true;
  }
  int available = 0;
  if (libssh_fd_ < 0 || ::ioctl(libssh_fd_, FIONREAD, &available) != 0 || available <= 0) return false;
  pending_answers_ = (static_cast<std::size_t>(available) - 1) / kLibsshReadChunk;
  return true;
}

std::size_t SessionIo::queued_on_pair() const {
  int queued = 0;
  if (libssh_fd_ < 0 || ::ioctl(libssh_fd_, SIOCOUTQ, &queued) != 0) return 0;
  return static_cast<std::size_t>(queued);
}

bool SessionIo::outbound_has_room() const {
  // A closed session fails the write itself.
  if (!session_ || closed_) return true;
  return queued_on_pair() <= kOutboundHighWater;
}

void SessionIo::keep_nonblocking() {
  if (kept_nonblocking_ || libssh_fd_ < 0) return;
  const int flags = ::fcntl(libssh_fd_, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) != 0) return;
  // libssh turns blocking only once, when it sees the socket connected.
  ::fcntl(libssh_fd_, F_SETFL, flags | O_NONBLOCK);
  kept_nonblocking_ = true;
}

void SessionIo::flush_outbound() {
  // A poll that finds room has libssh write what it holds, as much as fits.
  if (session_ && !closed_ && (libssh().ssh_get_poll_flags(session_.get()) & SSH_WRITE_PENDING) != 0) {
    process_input();
    keep_nonblocking();
  }
}

OwnedChannel SessionIo::new_channel() {
  auto slot = std::make_shared<OwnedChannel::Slot>();
  slot->channel = libssh().ssh_channel_new(session_.get());
  if (slot->channel == nullptr) return {};
  std::erase_if(channels_, [](const auto& weak) { return weak.expired(); });
  channels_.push_back(slot);
  return OwnedChannel(std::move(slot));
}

asio::awaitable<void> SessionIo::pump_inbound() {
  auto self = shared_from_this();
  std::vector<std::uint8_t> buffer(kPumpBuffer);
  for (;;) {
    auto got = co_await transport_->read_some(buffer);
    if (!got || *got == 0 || closed_) break;
    last_inbound_ = std::chrono::steady_clock::now();
    unanswered_keepalives_ = 0;
    // libssh reads only when a waiter calls it, and waiters wake on the signal: each part that
    // reaches the pair is announced, or a pair smaller than the read would wait for good.
    std::error_code error;
    for (std::size_t done = 0; done < *got && !error;) {
      done += co_await pair_.async_write_some(asio::buffer(buffer.data() + done, *got - done),
                                              asio::redirect_error(asio::use_awaitable, error));
      changed_.notify();
    }
    if (error) break;
  }
  // The server side is gone: libssh reads the end of its stream and fails its calls. Unasked,
  // that is the cause, before the errors libssh then reports.
  if (!closed_ && !disconnect_sent_) cause_->record_server_closed();
  transport_ended_ = true;
  std::error_code ignored;
  pair_.shutdown(asio::socket_base::shutdown_send, ignored);
  changed_.notify();
}

asio::awaitable<void> SessionIo::pump_outbound() {
  auto self = shared_from_this();
  std::vector<std::uint8_t> buffer(kPumpBuffer);
  for (;;) {
    std::error_code error;
    const std::size_t got = co_await pair_.async_read_some(
        asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
    if (error || got == 0) break;
    auto written = co_await transport_->write_all(std::span(buffer.data(), got));
    if (!written) break;
    // The pair has room again: let libssh write what it kept back, then wake the waiters.
    flush_outbound();
    changed_.notify();
  }
  transport_->shutdown_write();
  outbound_done_ = true;
  changed_.notify();
}

asio::awaitable<std::expected<void, SshError>> SessionIo::disconnect() {
  auto self = shared_from_this();
  if (closed_ || transport_ended_ || !libssh().ssh_is_connected(session_.get())) {
    const std::string text = libssh_error(session_.get());
    co_return std::unexpected(SshError{ssh_errors::Channel{text.empty() ? "the connection is closed" : text}});
  }
  // libssh's disconnect always carries the description "Bye Bye"; an empty one cannot be sent.
  // It also frees every channel of the session.
  for (const auto& weak : channels_) {
    if (auto slot = weak.lock()) slot->channel = nullptr;
  }
  disconnect_sent_ = true;
  libssh().ssh_disconnect(session_.get());
  // libssh writes no more after this: the pump forwards what it has and then ends its stream.
  ::shutdown(libssh_fd_, SHUT_WR);
  while (!outbound_done_ && !closed_) co_await changed_.wait(changed_.generation());
  co_return std::expected<void, SshError>{};
}

void SessionIo::note_failure() {
  if (!session_) return;
  if (libssh().ssh_get_disconnect_message(session_.get()) != nullptr) return;
  const std::string text = libssh_error(session_.get());
  if (!text.empty()) cause_->record_text(ssh_error_text(SshError{ssh_errors::Channel{text}}));
}

asio::awaitable<void> SessionIo::ping() {
  auto self = shared_from_this();
  const std::uint64_t target = pings_answered_ + 1;
  if (!ping_in_flight_) {
    ping_in_flight_ = true;
    libssh().ssh_send_keepalive(session_.get());
    asio::co_spawn(executor_, reply_poller(), asio::detached);
  }
  while (pings_answered_ < target) co_await ping_answers_.wait(ping_answers_.generation());
}

asio::awaitable<void> SessionIo::reply_poller() {
  auto self = shared_from_this();
  // While a global request waits for its reply, this call sends nothing: it only reports that
  // reply once it came (or the session failed), which is how the keepalive's answer is seen.
  // Once the session is disconnected or closed no reply can come: libssh would answer "again"
  // for ever while the server's bytes wait unread, and the wait would never give way.
  co_await drive([&] {
    if (closed_ || !libssh().ssh_is_connected(session_.get())) return SSH_ERROR;
    return libssh().ssh_channel_cancel_forward(session_.get(), "", 0);
  });
  ping_in_flight_ = false;
  ++pings_answered_;
  ping_answers_.notify();
}

void SessionIo::start_keepalives(KeepaliveSettings settings) {
  if (settings.interval <= std::chrono::seconds::zero()) return;
  keepalive_ = settings;
  last_inbound_ = std::chrono::steady_clock::now();
  asio::co_spawn(executor_, keepalive_loop(),
                 asio::bind_cancellation_slot(keepalive_cancel_->slot(), [keep = keepalive_cancel_](std::exception_ptr) {}));
}

asio::awaitable<void> SessionIo::keepalive_loop() {
  std::weak_ptr<SessionIo> weak = weak_from_this();
  const auto interval = keepalive_.interval;
  auto deadline = last_inbound_ + interval;
  for (;;) {
    co_await session::sleep_until(deadline);
    auto self = weak.lock();
    if (!self || closed_ || transport_ended_) co_return;
    const auto now = std::chrono::steady_clock::now();
    if (last_inbound_ + interval > now) {
      deadline = last_inbound_ + interval;
      continue;
    }
    // The end comes CountMax intervals into the silence (45 s with 15 s and 3, as ssh's manual
    // gives it), with a keepalive at each interval before it; one is always asked first, so an
    // idle server that still answers is never dropped.
    if (unanswered_keepalives_ > 0 && unanswered_keepalives_ + 1 >= keepalive_.count_max) {
      cause_->record_keepalive_timeout();
      close();
      co_return;
    }
    ++unanswered_keepalives_;
    if (!ping_in_flight_) {
      ping_in_flight_ = true;
      libssh().ssh_send_keepalive(session_.get());
      asio::co_spawn(executor_, reply_poller(), asio::detached);
    }
    deadline = now + interval;
  }
}

void SessionIo::close() {
  if (closed_) return;
  closed_ = true;
  keepalive_cancel_->emit(asio::cancellation_type::all);
  transport_->close();
  std::error_code ignored;
  pair_.close(ignored);
  changed_.notify();
}

}  // namespace vexa::ssh_client
