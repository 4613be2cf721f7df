// The SFTP version 3 client over one byte stream (an SSH channel on the "sftp" subsystem, or an
// in-process peer in tests). It frames packets, gives every request an id and matches replies
// to them, so several requests can be outstanding at once. A reader and a writer task run on
// the current runtime; every request waits for its reply at most the reply wait (10 s).
//
// Every packet length from the server is checked against the maximum packet length before
// anything is allocated for it. A reply to a request that was never sent, or to one already
// answered, ends the session: the server no longer speaks the protocol. A reply to a request
// the caller gave up on (timeout, dropped work) is read and thrown away.
#pragma once

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ssh_client/byte_stream.h"
#include "ssh_client/sftp_error.h"
#include "ssh_client/sftp_wire.h"

namespace vexa::ssh_client::sftp {

template <class T>
using Result = std::expected<T, SftpError>;

class BodyPool;

inline constexpr std::uint32_t kDefaultMaxPacket = 262'144;
inline constexpr std::chrono::seconds kReplyWait{10};
// What every server takes when it has not said otherwise.
inline constexpr std::uint32_t kDefaultTransferLength = 32'768;

struct ClientSettings {
  std::uint32_t max_packet = kDefaultMaxPacket;
  std::chrono::steady_clock::duration reply_wait = kReplyWait;
  // Read the extension flags of VERSION and ask for the limits when the server offers them.
  // A bare client (a folder listing's own channel) does neither.
  bool negotiate = true;
};

struct ExtensionFlags {
  bool hardlink = false;
  bool fsync = false;
  bool statvfs = false;
  bool expand_path = false;
  friend bool operator==(const ExtensionFlags&, const ExtensionFlags&) = default;
};

// The values the server gave in its limits reply; a 0 there leaves the limit unset.
struct ServerLimits {
  std::optional<std::uint64_t> max_packet;
  std::optional<std::uint64_t> max_read;
  std::optional<std::uint64_t> max_write;
  std::optional<std::uint64_t> max_open_handles;
  friend bool operator==(const ServerLimits&, const ServerLimits&) = default;
};

namespace detail {
struct ClientState;
}

class Client;

// One request's place in the pending table. Dropping a ticket whose reply has not been taken
// gives the request up: its reply will be read and thrown away.
class Ticket {
 public:
  Ticket() = default;
  Ticket(std::shared_ptr<detail::ClientState> state, std::uint32_t id,
         std::chrono::steady_clock::time_point sent);
  Ticket(Ticket&& other) noexcept;
  Ticket& operator=(Ticket&& other) noexcept;
  ~Ticket();

  [[nodiscard]] std::uint32_t id() const { return id_; }
  [[nodiscard]] std::chrono::steady_clock::time_point sent() const { return sent_; }
  [[nodiscard]] bool valid() const { return state_ != nullptr; }

 private:
  friend class Client;
  void abandon();
  std::shared_ptr<detail::ClientState> state_;
  std::uint32_t id_ = 0;
  std::chrono::steady_clock::time_point sent_{};
};

// Leaves the bytes of a new buffer as they are: a packet body is read straight into its
// buffer, so zeroing it first only costs a pass over every byte the server sends.
template <class T>
struct UnzeroedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <class U>
  explicit UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    std::construct_at(at, std::forward<Args>(args)...);
  }
};

// One packet body from the server (type first).
using PacketBody = std::vector<std::uint8_t, UnzeroedAllocator<std::uint8_t>>;

// A reply: the whole packet body (type first); `reader` starts after the request id.
struct Reply {
  PacketType type{};
  PacketBody body;
  [[nodiscard]] PacketReader reader() const {
    return PacketReader(std::span<const std::uint8_t>(body).subspan(5));
  }
};

// A request being built: its id is already in the packet.
struct Request {
  std::uint32_t id = 0;
  PacketType type{};
  PacketWriter writer;
};

// A handle the server gave for an open file or folder. Dropping it sends CLOSE without waiting
// for the answer.
class RemoteHandle {
 public:
  RemoteHandle() = default;
  RemoteHandle(std::shared_ptr<Client> client, std::string handle)
      : client_(std::move(client)), handle_(std::move(handle)) {}
  RemoteHandle(RemoteHandle&& other) noexcept;
  RemoteHandle& operator=(RemoteHandle&& other) noexcept;
  ~RemoteHandle();

  [[nodiscard]] const std::string& bytes() const { return handle_; }
  [[nodiscard]] explicit operator bool() const { return client_ != nullptr; }
  [[nodiscard]] const std::shared_ptr<Client>& client() const { return client_; }
  // Takes the handle out; nothing is sent for it when this value goes.
  std::string take();

 private:
  void release();
  std::shared_ptr<Client> client_;
  std::string handle_;
};

// Operations that take texts as views read them when they start: a caller awaits them at once,
// within the expression that made the views.
class Client : public std::enable_shared_from_this<Client> {
 public:
  // Starts the reader and writer on the current executor, sends INIT (version 3, no extension
  // pairs), waits for VERSION and, when negotiating, asks for the limits.
  static asio::awaitable<Result<std::shared_ptr<Client>>> start(std::unique_ptr<ByteStream> stream,
                                                                ClientSettings settings = {});
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  // Ends the session: outstanding requests fail, the tasks stop and the stream is closed.
  ~Client();

  [[nodiscard]] const ExtensionFlags& extensions() const;
  [[nodiscard]] const ServerLimits& limits() const;
  [[nodiscard]] std::uint32_t max_packet() const;
  [[nodiscard]] std::chrono::steady_clock::duration reply_wait() const;
  // The most data one READ asks for, and one WRITE carries with a handle of this length; 0 when
  // the limits leave no room at all.
  [[nodiscard]] std::uint32_t read_length() const;
  [[nodiscard]] std::uint32_t write_length(std::size_t handle_length) const;
  // Where the answers' big bodies come from, and go back to while a reader leases it.
  [[nodiscard]] const std::shared_ptr<BodyPool>& body_pool() const;
  // Why the session ended, none while it runs.
  [[nodiscard]] std::optional<SftpError> failure() const;

  // Raw requests.
  [[nodiscard]] Request begin(PacketType type);
  // Queues the request. Fails at once when the session has ended or the packet is too long.
  Result<Ticket> send(Request request);
  // The reply, or the failure: the session's end, or the timeout at the deadline.
  asio::awaitable<Result<Reply>> wait(Ticket& ticket, std::chrono::steady_clock::time_point deadline);
  // Sends and waits the reply wait.
  asio::awaitable<Result<Reply>> call(Request request);
  // Sends a request whose answer nobody waits for.
  void send_and_forget(Request request);

  // Single operations; every one is one request.
  asio::awaitable<Result<Attributes>> stat(std::string_view path);
  asio::awaitable<Result<Attributes>> lstat(std::string_view path);
  asio::awaitable<Result<std::string>> realpath(std::string_view path);
  asio::awaitable<Result<RemoteHandle>> open(std::string_view path, std::uint32_t flags,
                                             Attributes attrs = {});
  asio::awaitable<Result<RemoteHandle>> opendir(std::string_view path);
  // The next names; none at the end of the folder.
  asio::awaitable<Result<std::optional<std::vector<NameEntry>>>> readdir(const RemoteHandle& handle);
  // Closes and waits for the answer.
  asio::awaitable<Result<void>> close(RemoteHandle handle);
  asio::awaitable<Result<void>> remove(std::string_view path);
  asio::awaitable<Result<void>> rmdir(std::string_view path);
  asio::awaitable<Result<void>> mkdir(std::string_view path, Attributes attrs = {});
  asio::awaitable<Result<void>> rename(std::string_view from, std::string_view to);
  // STAT: true with attributes, false on "no such file".
  asio::awaitable<Result<bool>> exists(std::string_view path);
  // OPENDIR, READDIR until the end, CLOSE; the names in the order they came, "." and ".."
  // left out.
  asio::awaitable<Result<std::vector<NameEntry>>> read_folder(std::string_view path);
  // REMOVE for every path at once; the answers in the order of the paths.
  asio::awaitable<std::vector<Result<void>>> remove_each(std::span<const std::string> paths);

  // Asks the session to end: waits (at most the limit) until what is queued has been written,
  // then closes the stream.
  asio::awaitable<void> end_session(std::chrono::steady_clock::duration limit);

  // Reply checks.
  static Result<void> expect_ok(const Reply& reply);
  static Result<std::string> expect_handle(const Reply& reply);
  static Result<Attributes> expect_attrs(const Reply& reply);
  static Result<std::vector<NameEntry>> expect_names(const Reply& reply);
  // An error from a STATUS reply, else the unexpected-packet error.
  static SftpError error_of(const Reply& reply);

 private:
  explicit Client(std::shared_ptr<detail::ClientState> state);
  asio::awaitable<Result<void>> negotiate();
  asio::awaitable<Result<RemoteHandle>> open_handle(Request request);
  std::shared_ptr<detail::ClientState> state_;
};

}  // namespace vexa::ssh_client::sftp
