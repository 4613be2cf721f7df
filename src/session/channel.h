// Channels between a transport and its consumer: one-shot, unbounded, bounded (in items or in
// bytes) and latest-value channels that are safe across threads. Every end can be used three
// ways: without waiting (the UI thread), blocking (plain reader and writer threads) and from an
// Asio coroutine (session/channel_await.h), whose wait is cancellable and ends cleanly when its
// io_context is destroyed. A channel closes for its receiver when every sender is gone, and for
// its senders when the receiver is gone.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <utility>

#include "session/wait_list.h"

namespace vexa::session {

// A payload-free message.
struct Unit {};

// Why a receive found nothing.
enum class RecvError { Empty, Closed };

// Why a send did not go through; the value comes back with it.
enum class SendError { Full, Closed };

namespace detail {

// The one owner of a channel end: move-only, and `Release(state)` runs once under the channel's
// lock when the end is dropped (or replaced).
template <class State, void (*Release)(State&)>
class End {
 public:
  End() = default;
  explicit End(std::shared_ptr<State> state) : state_(std::move(state)) {}
  End(End&& other) noexcept : state_(std::move(other.state_)) {}
  End& operator=(End&& other) noexcept {
    if (this != &other) {
      reset();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~End() { reset(); }
  void reset() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      Release(*state_);
    }
    state_.reset();
  }
  State* get() const { return state_.get(); }
  State* operator->() const { return state_.get(); }
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<State>& shared() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// The receiving side every one-value-at-a-time end shares: taking without waiting or blocking,
// and the waiter hooks a coroutine's wait uses. Derived gives `state()`, and
// `ready_locked()` and `take_locked()`, both called under the channel's lock.
template <class Derived, class T>
class ReceiveWays {
 public:
  // The next value without waiting; Empty, or Closed once the senders are gone and none is left.
  std::expected<T, RecvError> try_receive() {
    std::lock_guard lock(self().state().mutex);
    return self().take_locked();
  }

  // The next value, blocking the thread; Closed once the senders are gone and none is left.
  std::expected<T, RecvError> receive_blocking() {
    auto& state = self().state();
    std::unique_lock lock(state.mutex);
    state.receivers.blocking().wait(lock, [&] { return self().ready_locked(); });
    return self().take_locked();
  }

  // Blocks the thread until a value is there or the senders are gone, taking nothing: for a
  // receiver that takes under a lock of its own, which it must not hold while it waits.
  void wait_blocking() {
    auto& state = self().state();
    std::unique_lock lock(state.mutex);
    state.receivers.blocking().wait(lock, [&] { return self().ready_locked(); });
  }

  // Waitable: ready when a value is there or the senders are gone.
  bool register_waiter(const std::shared_ptr<AsyncWaiter>& waiter) {
    auto& state = self().state();
    std::lock_guard lock(state.mutex);
    if (self().ready_locked()) return true;
    state.receivers.add(waiter);
    return false;
  }
  void unregister_waiter(const AsyncWaiter* waiter) {
    auto& state = self().state();
    std::lock_guard lock(state.mutex);
    state.receivers.remove(waiter);
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

// Byte strings, whose queues can be bounded in bytes.
template <class T>
concept ByteString = std::ranges::sized_range<T> && sizeof(std::ranges::range_value_t<T>) == 1;

template <class T>
struct QueueState {
  std::mutex mutex;
  std::deque<T> items;
  std::size_t capacity = 0;       // items; 0: unbounded
  std::size_t byte_capacity = 0;  // bytes, for byte strings; 0: unbounded
  std::size_t bytes = 0;          // what the queued items hold, counted under a byte bound
  std::size_t senders = 1;
  bool receiver_alive = true;
  WaitList receivers;        // the receiver waiting for an item
  WaitList senders_waiting;  // senders of a full bounded queue
  std::function<void()> room_call;  // armed by a sender of a full queue, run once

  bool closed_for_receiver() const { return senders == 0; }
  bool full() const {
    return (capacity != 0 && items.size() >= capacity) ||
           (byte_capacity != 0 && bytes >= byte_capacity);
  }
  std::size_t size_of(const T& item) const {
    if constexpr (ByteString<T>) {
      if (byte_capacity != 0) return std::ranges::size(item);
    }
    return 0;
  }
  void push(T item) {
    bytes += size_of(item);
    items.push_back(std::move(item));
    receivers.wake_all();
  }
  T pop() {
    T item = std::move(items.front());
    items.pop_front();
    bytes -= size_of(item);
    if (capacity != 0 || byte_capacity != 0) senders_waiting.wake_all();
    if (room_call && !full()) std::exchange(room_call, nullptr)();
    return item;
  }

  static void release_sender(QueueState& s) {
    if (--s.senders == 0) s.receivers.wake_all();
  }
  static void release_receiver(QueueState& s) {
    s.receiver_alive = false;
    s.items.clear();
    s.bytes = 0;
    s.senders_waiting.wake_all();
    if (s.room_call) std::exchange(s.room_call, nullptr)();
  }
};

}  // namespace detail

// The sending end of a queue; copies share the queue and it closes when the last one goes.
template <class T>
class WeakQueueSender;

template <class T>
class QueueSender {
  using State = detail::QueueState<T>;
  friend class WeakQueueSender<T>;

 public:
  QueueSender() = default;
  explicit QueueSender(std::shared_ptr<State> state) : end_(std::move(state)) {}
  QueueSender(const QueueSender& other) : end_(other.end_.shared()) {
    if (end_) {
      std::lock_guard lock(end_->mutex);
      ++end_->senders;
    }
  }
  QueueSender& operator=(const QueueSender& other) {
    if (this != &other) *this = QueueSender(other);
    return *this;
  }
  QueueSender(QueueSender&&) noexcept = default;
  QueueSender& operator=(QueueSender&&) noexcept = default;

  [[nodiscard]] bool valid() const { return static_cast<bool>(end_); }

  // Queues the value without waiting; a full bounded queue or a gone receiver hands it back.
  std::expected<void, std::pair<SendError, T>> try_send(T value) {
    std::lock_guard lock(end_->mutex);
    if (!end_->receiver_alive) return std::unexpected(std::pair{SendError::Closed, std::move(value)});
    if (end_->full()) return std::unexpected(std::pair{SendError::Full, std::move(value)});
    end_->push(std::move(value));
    return {};
  }

  // Queues the value, blocking the thread while a bounded queue is full. False: receiver gone.
  bool send_blocking(T value) {
    std::unique_lock lock(end_->mutex);
    end_->senders_waiting.blocking().wait(lock,
                                          [&] { return !end_->receiver_alive || !end_->full(); });
    if (!end_->receiver_alive) return false;
    end_->push(std::move(value));
    return true;
  }

  // Whether the receiver is gone.
  [[nodiscard]] bool is_closed() const {
    std::lock_guard lock(end_->mutex);
    return !end_->receiver_alive;
  }

  // Whether values sent before still wait for the receiver.
  [[nodiscard]] bool has_queued() const {
    std::lock_guard lock(end_->mutex);
    return !end_->items.empty();
  }

  // The bytes queued and not yet taken, in a queue bounded in bytes.
  [[nodiscard]] std::size_t queued_bytes() const {
    std::lock_guard lock(end_->mutex);
    return end_->bytes;
  }

  // How many more bytes a queue bounded in bytes takes before it refuses sends; the most a
  // size_t holds for a queue without a byte bound.
  [[nodiscard]] std::size_t room() const {
    std::lock_guard lock(end_->mutex);
    if (end_->byte_capacity == 0) return std::numeric_limits<std::size_t>::max();
    return end_->byte_capacity - std::min(end_->bytes, end_->byte_capacity);
  }

  // Arms `call` to run once when a take leaves room or the receiver goes, on the receiving
  // thread under the queue's lock (so it must not touch the queue); it replaces a call armed
  // before. False, and nothing armed, when there is room now or the receiver is gone.
  bool call_when_room(std::function<void()> call) {
    std::lock_guard lock(end_->mutex);
    if (!end_->receiver_alive || !end_->full()) return false;
    end_->room_call = std::move(call);
    return true;
  }

  // Waitable: ready when there is room or the receiver is gone.
  bool register_waiter(const std::shared_ptr<AsyncWaiter>& waiter) {
    std::lock_guard lock(end_->mutex);
    if (!end_->receiver_alive || !end_->full()) return true;
    end_->senders_waiting.add(waiter);
    return false;
  }
  void unregister_waiter(const AsyncWaiter* waiter) {
    std::lock_guard lock(end_->mutex);
    end_->senders_waiting.remove(waiter);
  }

 private:
  detail::End<State, &State::release_sender> end_;
};

// A sending end that does not keep the queue open: it gives a real sender only while another
// sender still does.
template <class T>
class WeakQueueSender {
  using State = detail::QueueState<T>;

 public:
  WeakQueueSender() = default;
  explicit WeakQueueSender(const QueueSender<T>& sender) : state_(sender.end_.shared()) {}

  // A sender sharing the queue, or none once every other sender is gone.
  std::optional<QueueSender<T>> lock() const {
    if (!state_) return std::nullopt;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->senders == 0) return std::nullopt;
      ++state_->senders;
    }
    return QueueSender<T>(state_);
  }

 private:
  std::shared_ptr<State> state_;
};

// The receiving end of a queue (one per queue). Dropping it closes the queue for the senders.
template <class T>
class QueueReceiver : public detail::ReceiveWays<QueueReceiver<T>, T> {
  using State = detail::QueueState<T>;
  friend class detail::ReceiveWays<QueueReceiver<T>, T>;

 public:
  QueueReceiver() = default;
  explicit QueueReceiver(std::shared_ptr<State> state) : end_(std::move(state)) {}

  [[nodiscard]] bool valid() const { return static_cast<bool>(end_); }

  // The next item, blocking the thread at most `wait`. When none has come by then, the queue
  // closes for its senders in the same step, so a send either reaches this receiver or is told
  // that it is gone: nothing is left queued that nobody will read. Closed after that close, or
  // once every sender is gone.
  std::expected<T, RecvError> receive_or_close_after(std::chrono::steady_clock::duration wait) {
    std::unique_lock lock(end_->mutex);
    end_->receivers.blocking().wait_for(lock, wait, [&] { return ready_locked(); });
    if (end_->items.empty()) {
      end_->receiver_alive = false;
      end_->senders_waiting.wake_all();
      return std::unexpected(RecvError::Closed);
    }
    return take_locked();
  }

 private:
  State& state() { return *end_.get(); }
  bool ready_locked() const { return !end_->items.empty() || end_->closed_for_receiver(); }
  std::expected<T, RecvError> take_locked() {
    if (end_->items.empty()) {
      return std::unexpected(end_->closed_for_receiver() ? RecvError::Closed : RecvError::Empty);
    }
    return end_->pop();
  }

  detail::End<State, &State::release_receiver> end_;
};

// A queue without a bound: sends never wait.
template <class T>
std::pair<QueueSender<T>, QueueReceiver<T>> make_unbounded() {
  auto state = std::make_shared<detail::QueueState<T>>();
  return {QueueSender<T>(state), QueueReceiver<T>(state)};
}

// A queue holding at most `capacity` items (at least 1): senders wait while it is full.
template <class T>
std::pair<QueueSender<T>, QueueReceiver<T>> make_bounded(std::size_t capacity) {
  auto state = std::make_shared<detail::QueueState<T>>();
  state->capacity = std::max<std::size_t>(capacity, 1);
  return {QueueSender<T>(state), QueueReceiver<T>(state)};
}

// A queue of byte strings that refuses sends (senders wait) once it holds `bytes` bytes (at
// least 1). A sender keeps under the bound by sending no more than `room()`.
template <detail::ByteString T>
std::pair<QueueSender<T>, QueueReceiver<T>> make_byte_bounded(std::size_t bytes) {
  auto state = std::make_shared<detail::QueueState<T>>();
  state->byte_capacity = std::max<std::size_t>(bytes, 1);
  return {QueueSender<T>(state), QueueReceiver<T>(state)};
}

namespace detail {

template <class T>
struct OneshotState {
  std::mutex mutex;
  std::optional<T> value;
  bool sender_alive = true;
  bool receiver_alive = true;
  WaitList receivers;

  static void release_sender(OneshotState& s) {
    s.sender_alive = false;
    s.receivers.wake_all();
  }
  static void release_receiver(OneshotState& s) {
    s.receiver_alive = false;
    s.value.reset();
  }
};

}  // namespace detail

// The sending end of a one-shot channel: at most one value, ever.
template <class T>
class OneshotSender {
  using State = detail::OneshotState<T>;

 public:
  OneshotSender() = default;
  explicit OneshotSender(std::shared_ptr<State> state) : end_(std::move(state)) {}

  [[nodiscard]] bool valid() const { return static_cast<bool>(end_); }

  // Sends the value and gives up the end. True when a receiver was there to get it.
  bool send(T value) {
    if (!end_) return false;
    bool delivered = false;
    {
      std::lock_guard lock(end_->mutex);
      delivered = end_->receiver_alive;
      if (delivered) end_->value = std::move(value);
    }
    end_.reset();
    return delivered;
  }

  [[nodiscard]] bool is_closed() const {
    if (!end_) return true;
    std::lock_guard lock(end_->mutex);
    return !end_->receiver_alive;
  }

 private:
  detail::End<State, &State::release_sender> end_;
};

// The receiving end of a one-shot channel. Closed means the sender went without sending.
template <class T>
class OneshotReceiver : public detail::ReceiveWays<OneshotReceiver<T>, T> {
  using State = detail::OneshotState<T>;
  friend class detail::ReceiveWays<OneshotReceiver<T>, T>;

 public:
  OneshotReceiver() = default;
  explicit OneshotReceiver(std::shared_ptr<State> state) : end_(std::move(state)) {}

  [[nodiscard]] bool valid() const { return static_cast<bool>(end_); }

 private:
  State& state() { return *end_.get(); }
  bool ready_locked() const { return end_->value || !end_->sender_alive; }
  std::expected<T, RecvError> take_locked() {
    if (end_->value) {
      T value = std::move(*end_->value);
      end_->value.reset();
      return value;
    }
    return std::unexpected(end_->sender_alive ? RecvError::Empty : RecvError::Closed);
  }

  detail::End<State, &State::release_receiver> end_;
};

template <class T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> make_oneshot() {
  auto state = std::make_shared<detail::OneshotState<T>>();
  return {OneshotSender<T>(state), OneshotReceiver<T>(state)};
}

namespace detail {

template <class T>
struct WatchState {
  std::mutex mutex;
  T value;
  std::uint64_t version = 0;
  bool sender_alive = true;
  bool receiver_alive = true;
  WaitList receivers;

  static void release_sender(WatchState& s) {
    s.sender_alive = false;
    s.receivers.wake_all();
  }
  static void release_receiver(WatchState& s) { s.receiver_alive = false; }
};

}  // namespace detail

// The sending end of a latest-value channel: only the newest value is kept.
template <class T>
class WatchSender {
  using State = detail::WatchState<T>;

 public:
  WatchSender() = default;
  explicit WatchSender(std::shared_ptr<State> state) : end_(std::move(state)) {}

  [[nodiscard]] bool valid() const { return static_cast<bool>(end_); }

  // Replaces the value and marks it changed. False when the receiver is gone.
  bool send(T value) {
    std::lock_guard lock(end_->mutex);
    if (!end_->receiver_alive) return false;
    end_->value = std::move(value);
    ++end_->version;
    end_->receivers.wake_all();
    return true;
  }

 private:
  detail::End<State, &State::release_sender> end_;
};

// The receiving end of a latest-value channel. A change is a send since the value was last
// taken; Closed means the sender is gone (a change not yet taken is still reported first).
template <class T>
class WatchReceiver {
  using State = detail::WatchState<T>;

 public:
  WatchReceiver() = default;
  explicit WatchReceiver(std::shared_ptr<State> state) : end_(std::move(state)) {}
  WatchReceiver(WatchReceiver&& other) noexcept
      : end_(std::move(other.end_)), seen_(other.seen_) {}
  WatchReceiver& operator=(WatchReceiver&& other) noexcept {
    end_ = std::move(other.end_);
    seen_ = other.seen_;
    return *this;
  }

  [[nodiscard]] bool valid() const { return static_cast<bool>(end_); }

  // The newest value when it changed since the last take.
  std::expected<T, RecvError> try_changed() {
    std::lock_guard lock(end_->mutex);
    if (end_->version != seen_) {
      seen_ = end_->version;
      return end_->value;
    }
    return std::unexpected(end_->sender_alive ? RecvError::Empty : RecvError::Closed);
  }

  // The newest value, changed or not.
  T current() {
    std::lock_guard lock(end_->mutex);
    return end_->value;
  }

  bool register_waiter(const std::shared_ptr<AsyncWaiter>& waiter) {
    std::lock_guard lock(end_->mutex);
    if (end_->version != seen_ || !end_->sender_alive) return true;
    end_->receivers.add(waiter);
    return false;
  }
  void unregister_waiter(const AsyncWaiter* waiter) {
    std::lock_guard lock(end_->mutex);
    end_->receivers.remove(waiter);
  }

 private:
  detail::End<State, &State::release_receiver> end_;
  std::uint64_t seen_ = 0;
};

// A latest-value channel starting at `initial` (not reported as a change).
template <class T>
std::pair<WatchSender<T>, WatchReceiver<T>> make_watch(T initial) {
  auto state = std::make_shared<detail::WatchState<T>>();
  state->value = std::move(initial);
  return {WatchSender<T>(state), WatchReceiver<T>(state)};
}

}  // namespace vexa::session
