// Input waiting for room: a long paste goes in pieces of the room there is, so nothing is held
// twice and the queue never passes its bound.
#include "session/input_line.h"

namespace vexa::session {

std::pair<QueueSender<Bytes>, QueueReceiver<Bytes>> make_input_queue() {
  return make_byte_bounded<Bytes>(kInputQueueBytes);
}

InputLine::InputLine(QueueSender<Bytes> queue, OutputNotifier notifier,
                     std::shared_ptr<DirectInput> direct)
    : queue_(std::move(queue)), notifier_(std::move(notifier)), direct_(std::move(direct)) {}

void InputLine::send_typed(Bytes bytes) {
  if (bytes.empty()) return;
  std::size_t written = 0;
  if (waiting_.empty()) {
    written = write_direct(bytes);
    if (written == bytes.size()) return;
    // What the device did not take goes first, as the rest of the front.
    front_sent_ = written;
  }
  waiting_bytes_ += bytes.size() - written;
  waiting_.push_back(std::move(bytes));
  flush();
}

void InputLine::send_reply(Bytes bytes) {
  if (!waiting_.empty() || bytes.size() > queue_.room()) return;
  const std::size_t written = write_direct(bytes);
  if (written == bytes.size()) return;
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(written));
  (void)queue_.try_send(std::move(bytes));
}

std::size_t InputLine::write_direct(std::span<const std::uint8_t> bytes) {
  return direct_ ? direct_->write_now(bytes, queue_) : 0;
}

void InputLine::flush() {
  while (!waiting_.empty()) {
    const std::size_t room = queue_.room();
    if (room == 0) {
      // The call runs on the transport's thread and only raises the notifier.
      if (queue_.call_when_room([notifier = notifier_] { notifier.notify(); })) return;
      continue;  // room came meanwhile, or the receiver went, which empties the queue
    }
    if (!send_front(room)) return;
  }
}

bool InputLine::send_front(std::size_t room) {
  Bytes& front = waiting_.front();
  const std::size_t n = std::min(front.size() - front_sent_, room);
  const bool whole = front_sent_ == 0 && n == front.size();
  const auto from = front.begin() + static_cast<std::ptrdiff_t>(front_sent_);
  auto sent = queue_.try_send(whole ? std::move(front)
                                    : Bytes(from, from + static_cast<std::ptrdiff_t>(n)));
  if (!sent) {
    if (sent.error().first == SendError::Closed) {
      waiting_.clear();
      front_sent_ = 0;
      waiting_bytes_ = 0;
      return false;
    }
    // Another sender took the room first.
    if (whole) front = std::move(sent.error().second);
    return true;
  }
  waiting_bytes_ -= n;
  front_sent_ += n;
  if (whole || front_sent_ == front.size()) {
    waiting_.pop_front();
    front_sent_ = 0;
  }
  return true;
}

}  // namespace vexa::session
