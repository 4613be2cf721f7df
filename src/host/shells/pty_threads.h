// The two threads of every local shell: the output reader, which turns what the pty master
// gives into chunks on the session's output queue, and the input writer, which copies what the
// session sends into the master. Both block only in poll and in their channels.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "host/shells/shell_process.h"
#include "session/transport_channels.h"

namespace vexa::host::shells {

// Read size and the most bytes one chunk holds.
inline constexpr std::size_t kReadSize = 8192;
inline constexpr std::size_t kMaxChunk = 65'536;
// How long a chunk waits for more output while the UI has chunks it has not taken yet.
inline constexpr int kJoinWaitMs = 1;

struct ReaderState {
  session::OneshotSender<session::Unit> end_of_output;  // sent once when the reader stops
  std::shared_ptr<std::atomic<bool>> visible_output;
  session::QueueSender<session::OutputChunk> output;  // the one strong sender
  session::OutputNotifier notifier;
  base::UniqueFd master;
  std::shared_ptr<const StopSignal> stop;
  // Told of each kitty keyboard request once its output is queued; only with the watch.
  std::optional<session::QueueSender<session::Unit>> kitty_requests;
};

// Reads until the slave side is gone (EIO), the output queue is closed, or the stop signal is
// raised; then it queues what the pty holds at that moment and stops.
void pty_output_reader(ReaderState state);

// Writes every queued message, batching what waits, until the queue is closed, a write fails or
// the stop signal is raised while a write waits for room.
void pty_input_writer(session::QueueReceiver<session::Bytes> input, base::UniqueFd master,
                      std::shared_ptr<const StopSignal> stop);

}  // namespace vexa::host::shells
