// The SFTP client: framing, the pending table, the reader and writer tasks, the version
// exchange with the limits request, and the single operations.
#include "ssh_client/sftp_client.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "session/async.h"
#include "ssh_client/sftp_body_pool.h"

namespace vexa::ssh_client::sftp {

using session::ChangeSignal;
using session::wait_any_until;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kLimitsExtension = "limits@openssh.com";
// A READ reply carries type, id and the data's length before the data; a WRITE request type,
// id, the handle's length, the offset and the data's length.
constexpr std::uint32_t kDataReplyOverhead = 1 + 4 + 4;
constexpr std::uint32_t kWriteRequestOverhead = 1 + 4 + 4 + 8 + 4;
constexpr std::size_t kReadBuffer = 65'536;

std::uint32_t read_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

}  // namespace

namespace detail {

// A request that was sent and not yet settled, kept under its id. dispatch fills in the reply and
// Client::wait takes it out; an abandoned entry has no one waiting.
struct Pending {
  PacketType type{};
  bool abandoned = false;
  std::optional<PacketBody> reply;
  // Told when the reply is in: only its own waiter wakes, however many requests are out.
  std::shared_ptr<ChangeSignal> answered = std::make_shared<ChangeSignal>();
};

// What the client, its tickets and both tasks share, each through a shared_ptr. It has no lock, so
// all code that touches it must take turns on one thread or strand.
struct ClientState {
  ClientState(std::unique_ptr<ByteStream> s, ClientSettings settings)
      : stream(std::move(s)), max_packet(settings.max_packet), reply_wait(settings.reply_wait),
        negotiate(settings.negotiate) {}
  ~ClientState() {
    if (stream) stream->close();
  }

  std::unique_ptr<ByteStream> stream;
  std::uint32_t max_packet;
  Clock::duration reply_wait;
  bool negotiate;

  ExtensionFlags extensions;
  ServerLimits limits;
  bool version_expected = true;
  std::optional<PacketBody> version;

  std::uint32_t next_id = 1;
  std::unordered_map<std::uint32_t, Pending> pending;
  // Raised when the version arrives and when the session fails. Client::wait listens here too, so
  // one failure wakes the start and each waiting request.
  ChangeSignal version_or_failure;

  std::deque<std::vector<std::uint8_t>> outgoing;
  ChangeSignal outgoing_changed;
  // True while the writer holds a packet it has already popped: an empty queue alone does not mean
  // that the last bytes have gone out.
  bool writing = false;

  // The answers' bodies, reused while a download leases them.
  std::shared_ptr<BodyPool> bodies = std::make_shared<BodyPool>();

  std::optional<SftpError> failure;
  int tasks_running = 0;
  asio::cancellation_signal reader_cancel;
  asio::cancellation_signal writer_cancel;

  // Ends the session for good. The first error stays, so what follows from closing the stream does
  // not hide the cause. Unsent packets are dropped, but the pending table is left alone: a reply
  // that came in before the failure can still be collected.
  void fail(SftpError error) {
    if (failure) return;
    failure = std::move(error);
    outgoing.clear();
    stream->close();
    version_or_failure.notify();
    outgoing_changed.notify();
  }

  void queue(std::vector<std::uint8_t> packet) {
    outgoing.push_back(std::move(packet));
    outgoing_changed.notify();
  }

  // Closes a handle that has no owner. The entry starts out abandoned, so the server's answer is
  // dropped on arrival instead of counting as a reply to an unknown request.
  void queue_close(std::string_view handle) {
    const std::uint32_t id = next_id++;
    pending[id] = Pending{PacketType::Close, true, std::nullopt};
    queue(PacketWriter(PacketType::Close).u32(id).string(handle).finish());
  }

  // One packet body from the server (type first).
  void dispatch(PacketBody body) {
    const auto type = static_cast<PacketType>(body[0]);
    if (type == PacketType::Version) {
      if (!version_expected) return fail(SftpError::unexpected_packet());
      version_expected = false;
      version = std::move(body);
      version_or_failure.notify();
      return;
    }
    if (body.size() < 5) return fail(SftpError::unexpected_packet());
    const std::uint32_t id = read_be32(body.data() + 1);
    const auto it = pending.find(id);
    // An id not in the table, or one already answered, means both sides no longer agree on the
    // requests, so the session ends rather than hand a reply to the wrong caller.
    if (it == pending.end() || it->second.reply) return fail(SftpError::unexpected_packet());
    if (it->second.abandoned) {
      // A handle nobody waits for any more would stay open on the server.
      const bool opened = it->second.type == PacketType::Open || it->second.type == PacketType::Opendir;
      pending.erase(it);
      if (opened && type == PacketType::Handle) {
        PacketReader reader(std::span<const std::uint8_t>(body).subspan(5));
        if (auto handle = reader.string()) queue_close(*handle);
      }
      return;
    }
    it->second.reply = std::move(body);
    it->second.answered->notify();
  }
};

}  // namespace detail

namespace {

// Keeps the count of running tasks right also when a task's frame is destroyed unfinished.
struct TaskCount {
  explicit TaskCount(detail::ClientState& s) : state(&s) { ++state->tasks_running; }
  TaskCount(const TaskCount&) = delete;
  TaskCount& operator=(const TaskCount&) = delete;
  ~TaskCount() { --state->tasks_running; }
  detail::ClientState* state;
};

// Cuts the byte stream into packets: four bytes of big-endian length, then a body that goes to
// dispatch. The bytes from begin to end in the buffer are read but not used yet. If a full buffer
// starts with the length 100,000, the 65,532 bytes behind it are copied and the other 34,468 are
// read straight into the body.
asio::awaitable<void> reader_loop(std::shared_ptr<detail::ClientState> s) {
  TaskCount count(*s);
  std::vector<std::uint8_t> buffer(kReadBuffer);
  std::size_t begin = 0;
  std::size_t end = 0;
  // More bytes into the buffer; false when the stream has ended or failed.
  auto fill = [&]() -> asio::awaitable<bool> {
    // Called with at most three bytes left over, so the move is cheap and there is always room
    // behind them; a full buffer would leave an empty span to read into, which could look like the
    // stream's end.
    if (begin > 0) {
      std::memmove(buffer.data(), buffer.data() + begin, end - begin);
      end -= begin;
      begin = 0;
    }
    auto got = co_await s->stream->read_some(std::span(buffer).subspan(end));
    if (s->failure) co_return false;
    if (!got || *got == 0) {
      s->fail(SftpError::session_closed());
      co_return false;
    }
    end += *got;
    co_return true;
  };
  for (;;) {
    while (end - begin < 4) {
      if (!co_await fill()) co_return;
    }
    const std::uint32_t length = read_be32(buffer.data() + begin);
    if (length == 0) co_return s->fail(SftpError::unexpected_packet());
    // Checked before a body is taken, so a wrong length cannot ask for gigabytes. negotiate may
    // have lowered the maximum since the session began.
    if (length > s->max_packet) {
      co_return s->fail(SftpError::limit("a packet of " + std::to_string(length) +
                                         " bytes is over the maximum of " +
                                         std::to_string(s->max_packet)));
    }
    begin += 4;
    PacketBody body = s->bodies->take(length);
    std::size_t have = std::min<std::size_t>(length, end - begin);
    std::memcpy(body.data(), buffer.data() + begin, have);
    begin += have;
    while (have < length) {
      auto got = co_await s->stream->read_some(std::span(body).subspan(have));
      if (s->failure) co_return;
      if (!got || *got == 0) co_return s->fail(SftpError::session_closed());
      have += *got;
    }
    s->dispatch(std::move(body));
    if (s->failure) co_return;
  }
}

// Sends the queued packets in order. This is the one place that calls write_all, and it finishes a
// packet before it takes the next, so the bytes of two requests cannot mix.
asio::awaitable<void> writer_loop(std::shared_ptr<detail::ClientState> s) {
  TaskCount count(*s);
  for (;;) {
    while (s->outgoing.empty() && !s->failure) {
      co_await s->outgoing_changed.wait(s->outgoing_changed.generation());
    }
    if (s->failure) co_return;
    // Moved out of the queue before the write, since fail() clears the queue while the write may
    // still be using the bytes.
    auto packet = std::move(s->outgoing.front());
    s->outgoing.pop_front();
    s->writing = true;
    auto written = co_await s->stream->write_all(packet);
    s->writing = false;
    s->outgoing_changed.notify();
    if (s->failure) co_return;
    if (!written) co_return s->fail(SftpError::session_closed());
  }
}

}  // namespace

// Ticket

Ticket::Ticket(std::shared_ptr<detail::ClientState> state, std::uint32_t id, Clock::time_point sent)
    : state_(std::move(state)), id_(id), sent_(sent) {}

Ticket::Ticket(Ticket&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_), sent_(other.sent_) {}

Ticket& Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    abandon();
    state_ = std::move(other.state_);
    id_ = other.id_;
    sent_ = other.sent_;
  }
  return *this;
}

Ticket::~Ticket() { abandon(); }

// Gives up on the reply. When one may still come, the entry has to stay, marked, because dispatch
// ends the session on an id it does not know. Does nothing for a ticket that was moved from or
// that Client::wait has served.
void Ticket::abandon() {
  if (!state_) return;
  const auto it = state_->pending.find(id_);
  if (it != state_->pending.end()) {
    if (it->second.reply || state_->failure) {
      state_->pending.erase(it);
    } else {
      it->second.abandoned = true;
    }
  }
  state_.reset();
}

// RemoteHandle

RemoteHandle::RemoteHandle(RemoteHandle&& other) noexcept
    : client_(std::move(other.client_)), handle_(std::move(other.handle_)) {}

RemoteHandle& RemoteHandle::operator=(RemoteHandle&& other) noexcept {
  if (this != &other) {
    release();
    client_ = std::move(other.client_);
    handle_ = std::move(other.handle_);
  }
  return *this;
}

RemoteHandle::~RemoteHandle() { release(); }

// Hands over the handle's bytes without closing it: with no client left the destructor sends
// nothing, so the CLOSE becomes the caller's duty.
std::string RemoteHandle::take() {
  client_.reset();
  return std::move(handle_);
}

// Queues a CLOSE and does not wait, as a destructor cannot await an answer. client_ is cleared at
// the end, so a second call does nothing.
void RemoteHandle::release() {
  if (!client_) return;
  auto request = client_->begin(PacketType::Close);
  request.writer.string(handle_);
  client_->send_and_forget(std::move(request));
  client_.reset();
}

// Client

Client::Client(std::shared_ptr<detail::ClientState> state) : state_(std::move(state)) {}

// The tasks own the state and not the client, so the client can go while they run. Failing the
// state closes the stream; the cancellation then ends a read or write that is still suspended.
Client::~Client() {
  state_->fail(SftpError::session_closed());
  // Tasks whose frames are already gone (their runtime was destroyed) have nothing to cancel.
  if (state_->tasks_running > 0) {
    state_->reader_cancel.emit(asio::cancellation_type::terminal);
    state_->writer_cancel.emit(asio::cancellation_type::terminal);
  }
}

// Spawns both tasks and then exchanges versions: INIT goes out, VERSION must arrive within
// reply_wait, and the limits are asked for if the server offers them. Each early return drops the
// only pointer to the client, whose destructor stops the tasks.
asio::awaitable<Result<std::shared_ptr<Client>>> Client::start(std::unique_ptr<ByteStream> stream,
                                                               ClientSettings settings) {
  auto executor = co_await asio::this_coro::executor;
  auto state = std::make_shared<detail::ClientState>(std::move(stream), settings);
  std::shared_ptr<Client> client(new Client(state));
  asio::co_spawn(executor, reader_loop(state),
                 asio::bind_cancellation_slot(state->reader_cancel.slot(), asio::detached));
  asio::co_spawn(executor, writer_loop(state),
                 asio::bind_cancellation_slot(state->writer_cancel.slot(), asio::detached));

  state->queue(PacketWriter(PacketType::Init).u32(3).finish());
  const auto deadline = Clock::now() + state->reply_wait;
  while (!state->version && !state->failure) {
    if (Clock::now() >= deadline) co_return std::unexpected(SftpError::timeout());
    ChangeSignal::Since since(state->version_or_failure, state->version_or_failure.generation());
    co_await wait_any_until(deadline, since);
  }
  if (!state->version) co_return std::unexpected(*state->failure);

  PacketReader reader(std::span<const std::uint8_t>(*state->version).subspan(1));
  const auto version = reader.u32();
  if (!version) co_return std::unexpected(SftpError::unexpected_packet());
  if (*version != 3) {
    co_return std::unexpected(
        SftpError::unexpected("the server speaks SFTP version " + std::to_string(*version)));
  }
  bool limits_offered = false;
  // Extension pairs until the end; a malformed tail ends them and leaves the rest unset.
  while (settings.negotiate && !reader.empty()) {
    auto name = reader.string();
    auto data = reader.string();
    if (!name || !data) break;
    if (*name == "hardlink@openssh.com" && *data == "1") state->extensions.hardlink = true;
    if (*name == "fsync@openssh.com" && *data == "1") state->extensions.fsync = true;
    if (*name == "statvfs@openssh.com" && *data == "2") state->extensions.statvfs = true;
    if (*name == "expand-path@openssh.com" && *data == "1") state->extensions.expand_path = true;
    if (*name == kLimitsExtension && *data == "1") limits_offered = true;
  }
  state->version.reset();
  if (limits_offered) {
    if (auto asked = co_await client->negotiate(); !asked) co_return std::unexpected(asked.error());
  }
  co_return client;
}

asio::awaitable<Result<void>> Client::negotiate() {
  auto request = begin(PacketType::Extended);
  request.writer.string(kLimitsExtension);
  auto reply = co_await call(std::move(request));
  if (!reply) co_return std::unexpected(reply.error());
  if (reply->type != PacketType::ExtendedReply) co_return std::unexpected(error_of(*reply));
  auto reader = reply->reader();
  const auto packet = reader.u64();
  const auto read = reader.u64();
  const auto write = reader.u64();
  const auto handles = reader.u64();
  if (!packet || !read || !write || !handles) co_return std::unexpected(SftpError::unexpected_packet());
  // Zero means that the server names no limit; the value then stays unset, and read_length and
  // write_length fall back to the default.
  auto set = [](std::optional<std::uint64_t>& limit, std::uint64_t value) {
    if (value != 0) limit = value;
  };
  set(state_->limits.max_packet, *packet);
  set(state_->limits.max_read, *read);
  set(state_->limits.max_write, *write);
  set(state_->limits.max_open_handles, *handles);
  // The server's figure can only lower the maximum: 262,144 here and 34,000 there gives 34,000,
  // while 300,000 there leaves 262,144.
  if (*packet != 0) state_->max_packet = static_cast<std::uint32_t>(std::min<std::uint64_t>(state_->max_packet, *packet));
  co_return Result<void>{};
}

const ExtensionFlags& Client::extensions() const { return state_->extensions; }
const ServerLimits& Client::limits() const { return state_->limits; }
std::uint32_t Client::max_packet() const { return state_->max_packet; }

const std::shared_ptr<BodyPool>& Client::body_pool() const { return state_->bodies; }
Clock::duration Client::reply_wait() const { return state_->reply_wait; }
std::optional<SftpError> Client::failure() const { return state_->failure; }

// The most data one READ may ask for so that its reply still fits a packet. With a maximum packet
// of 34,000 the room is 33,991 bytes, and a larger server limit for reads is cut to that.
std::uint32_t Client::read_length() const {
  const std::uint64_t wanted = state_->limits.max_read.value_or(kDefaultTransferLength);
  const std::uint64_t room = state_->max_packet > kDataReplyOverhead ? state_->max_packet - kDataReplyOverhead : 0;
  return static_cast<std::uint32_t>(std::min(wanted, room));
}

// The handle travels in each WRITE, so its length counts: with a maximum packet of 34,000 and a
// handle of 4 bytes, the overhead is 25 and the room 33,975 bytes.
std::uint32_t Client::write_length(std::size_t handle_length) const {
  const std::uint64_t wanted = state_->limits.max_write.value_or(kDefaultTransferLength);
  const std::uint64_t overhead = kWriteRequestOverhead + handle_length;
  const std::uint64_t room = state_->max_packet > overhead ? state_->max_packet - overhead : 0;
  return static_cast<std::uint32_t>(std::min(wanted, room));
}

// Takes the next id and writes the type and the id; the caller appends the other fields. The
// pending table learns of the request only when it is sent, so one that is dropped leaves nothing
// behind.
Request Client::begin(PacketType type) {
  const std::uint32_t id = state_->next_id++;
  Request request{id, type, PacketWriter(type)};
  request.writer.u32(id);
  return request;
}

Result<Ticket> Client::send(Request request) {
  if (state_->failure) return std::unexpected(*state_->failure);
  if (request.writer.body_size() > state_->max_packet) {
    return std::unexpected(SftpError::limit("a request of " + std::to_string(request.writer.body_size()) +
                                            " bytes is over the maximum packet length of " +
                                            std::to_string(state_->max_packet)));
  }
  state_->pending[request.id] = detail::Pending{request.type, false, std::nullopt};
  state_->queue(std::move(request.writer).finish());
  // The time is that of queueing, so a wait measured from it includes the time spent behind
  // earlier packets.
  return Ticket(state_, request.id, Clock::now());
}

// For requests whose answer nobody reads, such as the CLOSE of a destructor. A failed session or a
// request over the maximum is passed over in silence, since no caller is there to tell.
void Client::send_and_forget(Request request) {
  if (state_->failure || request.writer.body_size() > state_->max_packet) return;
  state_->pending[request.id] = detail::Pending{request.type, true, std::nullopt};
  state_->queue(std::move(request.writer).finish());
}

// Waits for the ticket's reply, the session's failure or the deadline, checked in this order: a
// reply that is already in counts even if the session failed or the time ran out since. After a
// timeout the ticket still holds its request, so the caller may wait again or drop it.
asio::awaitable<Result<Reply>> Client::wait(Ticket& ticket, Clock::time_point deadline) {
  std::shared_ptr<ChangeSignal> answered;
  for (;;) {
    // Looked up anew on each round: requests added during the wait can rehash the table, which
    // invalidates iterators.
    const auto it = state_->pending.find(ticket.id());
    if (it != state_->pending.end() && it->second.reply) {
      // The braces evaluate from left to right, so the type byte is read before the body is moved
      // away.
      Reply reply{static_cast<PacketType>((*it->second.reply)[0]), std::move(*it->second.reply)};
      state_->pending.erase(it);
      ticket.state_.reset();
      co_return reply;
    }
    if (state_->failure) co_return std::unexpected(*state_->failure);
    if (Clock::now() >= deadline) co_return std::unexpected(SftpError::timeout());
    if (it != state_->pending.end()) answered = it->second.answered;
    if (!answered) answered = std::make_shared<ChangeSignal>();  // a ticket with no entry waits for the end
    ChangeSignal::Since reply(*answered, answered->generation());
    ChangeSignal::Since ended(state_->version_or_failure, state_->version_or_failure.generation());
    co_await wait_any_until(deadline, reply, ended);
  }
}

// If the wait times out, the ticket dies with this frame and abandons the request, so a late reply
// is dropped and the session stays usable.
asio::awaitable<Result<Reply>> Client::call(Request request) {
  auto ticket = send(std::move(request));
  if (!ticket) co_return std::unexpected(ticket.error());
  co_return co_await wait(*ticket, ticket->sent() + state_->reply_wait);
}

SftpError Client::error_of(const Reply& reply) {
  if (reply.type != PacketType::Status) return SftpError::unexpected_packet();
  auto reader = reply.reader();
  const auto code = reader.u32();
  if (!code) return SftpError::unexpected_packet();
  // Old servers may leave out the message and language tag.
  auto message = reader.string();
  return SftpError::status(*code, message.value_or(std::string()));
}

// Success is itself a STATUS reply in SFTP, so the error value is built first and then checked for
// the OK code.
Result<void> Client::expect_ok(const Reply& reply) {
  auto error = error_of(reply);
  if (error.is_status(status::kOk)) return {};
  return std::unexpected(std::move(error));
}

Result<std::string> Client::expect_handle(const Reply& reply) {
  if (reply.type != PacketType::Handle) return std::unexpected(error_of(reply));
  auto reader = reply.reader();
  auto handle = reader.string();
  if (!handle) return std::unexpected(SftpError::unexpected_packet());
  return std::move(*handle);
}

Result<Attributes> Client::expect_attrs(const Reply& reply) {
  if (reply.type != PacketType::Attrs) return std::unexpected(error_of(reply));
  auto reader = reply.reader();
  auto attrs = reader.attributes();
  if (!attrs) return std::unexpected(SftpError::unexpected_packet());
  return std::move(*attrs);
}

Result<std::vector<NameEntry>> Client::expect_names(const Reply& reply) {
  if (reply.type != PacketType::Name) return std::unexpected(error_of(reply));
  auto reader = reply.reader();
  const auto count = reader.u32();
  // Every entry takes at least 12 bytes (two empty strings and the attribute flags).
  if (!count || *count > reader.remaining() / 12) return std::unexpected(SftpError::unexpected_packet());
  std::vector<NameEntry> names;
  // The check above bounds the reservation: with 120 bytes left at most 10 entries pass, and a
  // count of 11 is refused.
  names.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto filename = reader.string();
    auto longname = reader.string();
    auto attrs = reader.attributes();
    if (!filename || !longname || !attrs) return std::unexpected(SftpError::unexpected_packet());
    names.push_back(NameEntry{std::move(*filename), std::move(*longname), std::move(*attrs)});
  }
  return names;
}

namespace {

template <class T, class F>
asio::awaitable<Result<T>> call_and(Client& client, Request request, F check) {
  auto reply = co_await client.call(std::move(request));
  if (!reply) co_return std::unexpected(reply.error());
  co_return check(*reply);
}

}  // namespace

// An awaitable runs only once it is awaited, so the path's bytes, here and in the operations
// below, must stay valid until then.
asio::awaitable<Result<Attributes>> Client::stat(std::string_view path) {
  auto request = begin(PacketType::Stat);
  request.writer.string(path);
  co_return co_await call_and<Attributes>(*this, std::move(request), expect_attrs);
}

asio::awaitable<Result<Attributes>> Client::lstat(std::string_view path) {
  auto request = begin(PacketType::Lstat);
  request.writer.string(path);
  co_return co_await call_and<Attributes>(*this, std::move(request), expect_attrs);
}

asio::awaitable<Result<std::string>> Client::realpath(std::string_view path) {
  auto request = begin(PacketType::Realpath);
  request.writer.string(path);
  co_return co_await call_and<std::string>(*this, std::move(request), [](const Reply& reply) -> Result<std::string> {
    auto names = expect_names(reply);
    if (!names) return std::unexpected(names.error());
    if (names->size() != 1) return std::unexpected(SftpError::unexpected_packet());
    return std::move(names->front().filename);
  });
}

// The returned handle keeps the client alive, so that its CLOSE can still be sent. If the wait
// times out and the server opens the handle later, dispatch closes it.
asio::awaitable<Result<RemoteHandle>> Client::open_handle(Request request) {
  auto handle = co_await call_and<std::string>(*this, std::move(request), expect_handle);
  if (!handle) co_return std::unexpected(handle.error());
  co_return RemoteHandle(shared_from_this(), std::move(*handle));
}

asio::awaitable<Result<RemoteHandle>> Client::open(std::string_view path, std::uint32_t flags,
                                                   Attributes attrs) {
  auto request = begin(PacketType::Open);
  request.writer.string(path).u32(flags).attributes(attrs);
  co_return co_await open_handle(std::move(request));
}

asio::awaitable<Result<RemoteHandle>> Client::opendir(std::string_view path) {
  auto request = begin(PacketType::Opendir);
  request.writer.string(path);
  co_return co_await open_handle(std::move(request));
}

// Gives one batch of entries. An empty optional means the end of the folder, which the server
// reports as an EOF status; read_folder repeats the request until then.
asio::awaitable<Result<std::optional<std::vector<NameEntry>>>> Client::readdir(const RemoteHandle& handle) {
  auto request = begin(PacketType::Readdir);
  request.writer.string(handle.bytes());
  auto reply = co_await call(std::move(request));
  if (!reply) co_return std::unexpected(reply.error());
  if (reply->type == PacketType::Status) {
    auto error = error_of(*reply);
    if (error.is_status(status::kEof)) co_return std::nullopt;
    co_return std::unexpected(std::move(error));
  }
  auto names = expect_names(*reply);
  if (!names) co_return std::unexpected(names.error());
  co_return std::move(*names);
}

// take() disarms the handle, so its destructor does not send a second CLOSE, also when this one
// fails.
asio::awaitable<Result<void>> Client::close(RemoteHandle handle) {
  auto request = begin(PacketType::Close);
  request.writer.string(handle.take());
  co_return co_await call_and<void>(*this, std::move(request), expect_ok);
}

asio::awaitable<Result<void>> Client::remove(std::string_view path) {
  auto request = begin(PacketType::Remove);
  request.writer.string(path);
  co_return co_await call_and<void>(*this, std::move(request), expect_ok);
}

asio::awaitable<Result<void>> Client::rmdir(std::string_view path) {
  auto request = begin(PacketType::Rmdir);
  request.writer.string(path);
  co_return co_await call_and<void>(*this, std::move(request), expect_ok);
}

asio::awaitable<Result<void>> Client::mkdir(std::string_view path, Attributes attrs) {
  auto request = begin(PacketType::Mkdir);
  request.writer.string(path).attributes(attrs);
  co_return co_await call_and<void>(*this, std::move(request), expect_ok);
}

asio::awaitable<Result<void>> Client::rename(std::string_view from, std::string_view to) {
  auto request = begin(PacketType::Rename);
  request.writer.string(from).string(to);
  co_return co_await call_and<void>(*this, std::move(request), expect_ok);
}

// Uses stat, which follows links: a link to nothing counts as absent. Only the no-such-file status
// means no; a denied permission or a timeout comes back as an error.
asio::awaitable<Result<bool>> Client::exists(std::string_view path) {
  auto attrs = co_await stat(path);
  if (attrs) co_return true;
  if (attrs.error().is_status(status::kNoSuchFile)) co_return false;
  co_return std::unexpected(attrs.error());
}

// On an error while listing, the handle's destructor queues the CLOSE and nobody waits for it;
// after a full listing the CLOSE is awaited, and its failure discards the entries.
asio::awaitable<Result<std::vector<NameEntry>>> Client::read_folder(std::string_view path) {
  auto handle = co_await opendir(path);
  if (!handle) co_return std::unexpected(handle.error());
  std::vector<NameEntry> all;
  for (;;) {
    auto names = co_await readdir(*handle);
    if (!names) co_return std::unexpected(names.error());
    if (!*names) break;
    for (auto& name : **names) {
      if (name.filename == "." || name.filename == "..") continue;
      all.push_back(std::move(name));
    }
  }
  if (auto closed = co_await close(std::move(*handle)); !closed) co_return std::unexpected(closed.error());
  co_return all;
}

// Sends each request before it waits for the first reply, so the batch takes about one round trip
// instead of one for each path. The results stand in the order of the paths; a request that could
// not be sent keeps its place with its error.
asio::awaitable<std::vector<Result<void>>> Client::remove_each(std::span<const std::string> paths) {
  std::vector<Result<Ticket>> tickets;
  tickets.reserve(paths.size());
  for (const auto& path : paths) {
    auto request = begin(PacketType::Remove);
    request.writer.string(path);
    tickets.push_back(send(std::move(request)));
  }
  std::vector<Result<void>> results;
  results.reserve(paths.size());
  for (auto& ticket : tickets) {
    if (!ticket) {
      results.emplace_back(std::unexpected(ticket.error()));
      continue;
    }
    // Replies that come in another order wait in the pending table for their turn. Each deadline
    // counts from its own sending, so a silent server costs about one reply_wait for the whole
    // batch.
    auto reply = co_await wait(*ticket, ticket->sent() + state_->reply_wait);
    if (!reply) {
      results.emplace_back(std::unexpected(reply.error()));
    } else {
      results.push_back(expect_ok(*reply));
    }
  }
  co_return results;
}

// Gives the queued packets up to limit to go out, then ends the session. It does not wait for
// replies: a request still unanswered gets session_closed.
asio::awaitable<void> Client::end_session(Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  while (!state_->failure && (!state_->outgoing.empty() || state_->writing) && Clock::now() < deadline) {
    ChangeSignal::Since since(state_->outgoing_changed, state_->outgoing_changed.generation());
    co_await wait_any_until(deadline, since);
  }
  // fail() closes the stream, so the end of writing must be signalled before it.
  if (!state_->failure) state_->stream->shutdown_write();
  state_->fail(SftpError::session_closed());
}

}  // namespace vexa::ssh_client::sftp
