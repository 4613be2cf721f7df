// DirectInput: a transport's device that the UI thread may write its input into itself, so a
// key's bytes reach the program without waiting for the transport's writer thread to wake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "session/channel.h"
#include "session/session_terminal.h"

namespace vexa::session {

// The writer thread takes queued input and writes it under a lock that the UI thread only
// tries: while the writer holds it or anything is queued, input goes through the queue, so it
// never passes what was sent before it.
class DirectInput {
 public:
  virtual ~DirectInput() = default;
  // With the writer idle and `queue` empty and open, writes what of `bytes` the device takes at
  // once, without waiting: the count written. The caller queues the rest, first in line; a write
  // that failed wrote nothing, and the writer meets the same failure on the queued bytes.
  virtual std::size_t write_now(std::span<const std::uint8_t> bytes,
                                const QueueSender<Bytes>& queue) = 0;
};

}  // namespace vexa::session
