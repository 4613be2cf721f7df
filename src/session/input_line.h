// The UI thread's side of a session's input queue, where its two kinds of input part ways when
// the program stops reading. The user's input (keys, paste, IME text, mouse and focus reports)
// is never lost: what the queue has no room for waits here, in order, and goes as the transport
// takes what is queued. The terminal engine's replies go only when they fit whole and nothing
// of the user's waits: past the bound they are dropped, as a program that does not read its
// replies loses them on a real line, and none ever passes the user's input. Where the transport
// lets the UI thread write into its device itself, both kinds go that way while nothing waits.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <span>
#include <utility>

#include "session/channel.h"
#include "session/direct_input.h"
#include "session/output_notifier.h"
#include "session/session_terminal.h"

namespace vexa::session {

// What a session's transport may hold of its input before the writer takes it. A MiB is far
// more than any terminal line buffers, and what a program that never reads its replies can pile
// up is held to it.
inline constexpr std::size_t kInputQueueBytes = std::size_t{1} << 20;

// A session's input queue, bounded at kInputQueueBytes.
std::pair<QueueSender<Bytes>, QueueReceiver<Bytes>> make_input_queue();

class InputLine {
 public:
  // `notifier` is raised when the transport takes input while some of the user's waits here;
  // the pump that follows calls flush(). `direct`, when there, is tried before the queue.
  InputLine(QueueSender<Bytes> queue, OutputNotifier notifier,
            std::shared_ptr<DirectInput> direct = nullptr);

  // Writes or queues the user's input behind what waits already; what does not fit waits.
  void send_typed(Bytes bytes);
  // Writes or queues a reply when it fits whole and no user input waits; else drops it.
  void send_reply(Bytes bytes);
  // Sends what waits as far as the queue has room; with some left, arms the wake.
  void flush();

  [[nodiscard]] bool closed() const { return queue_.is_closed(); }
  // The user's bytes waiting here for room.
  [[nodiscard]] std::size_t waiting_bytes() const { return waiting_bytes_; }

 private:
  // Queues up to `room` bytes of the oldest waiting input; false once the queue is closed.
  bool send_front(std::size_t room);
  // What of `bytes` went into the device itself.
  std::size_t write_direct(std::span<const std::uint8_t> bytes);

  QueueSender<Bytes> queue_;
  OutputNotifier notifier_;
  std::shared_ptr<DirectInput> direct_;
  std::deque<Bytes> waiting_;
  std::size_t front_sent_ = 0;  // what of waiting_.front() is queued already
  std::size_t waiting_bytes_ = 0;
};

}  // namespace vexa::session
