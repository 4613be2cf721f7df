// The two threads of every local shell: the output reader, which turns what the pty master
// gives into chunks on the session's output queue, and the input writer, which copies what the
// session queues into the master. Both block only in poll and in their channels. The UI thread
// writes into the master itself while the writer is idle (PtyInput).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "base/unique_fd.h"
#include "host/shells/shell_process.h"
#include "session/chunk_pool.h"
#include "session/direct_input.h"
#include "session/transport_channels.h"

namespace vexa::host::shells {

// The most bytes one chunk holds, and the most reads between two polls of the stop signal.
inline constexpr std::size_t kMaxChunk = 65'536;
inline constexpr std::size_t kReadsPerWake = 64;
// How long a chunk waits for more output while the UI has chunks it has not taken yet.
inline constexpr int kJoinWaitMs = 1;

// What the reader asked of the master, for the benchmark.
struct ReaderCounts {
  std::atomic<std::uint64_t> reads{0};
  std::atomic<std::uint64_t> polls{0};
};

struct ReaderState {
  session::OneshotSender<session::Unit> end_of_output;  // sent once when the reader stops
  std::shared_ptr<std::atomic<bool>> visible_output;
  session::QueueSender<session::OutputChunk> output;  // the one strong sender
  session::OutputNotifier notifier;
  base::UniqueFd master;
  std::shared_ptr<const StopSignal> stop;
  // Told of each kitty keyboard request once its output is queued; only with the watch.
  std::optional<session::QueueSender<session::Unit>> kitty_requests;
  std::shared_ptr<session::ChunkPool> chunks;  // shared with the session that feeds them
  std::shared_ptr<ReaderCounts> counts;         // none outside the benchmark
};

// Reads until the slave side is gone (EIO), the output queue is closed, or the stop signal is
// raised; then it queues what the pty holds at that moment and stops.
void pty_output_reader(ReaderState state);

// The master's input side, which the writer thread and the UI thread share. The writer takes
// and writes under the lock; the UI thread writes only when it gets the lock at once.
class PtyInput final : public session::DirectInput {
 public:
  explicit PtyInput(base::UniqueFd master) : master_(std::move(master)) {}

  std::size_t write_now(std::span<const std::uint8_t> bytes,
                        const session::QueueSender<session::Bytes>& queue) override;

  // The writer's hold while it takes queued input and writes it.
  [[nodiscard]] std::unique_lock<std::mutex> hold() { return std::unique_lock(mutex_); }
  [[nodiscard]] int fd() const { return master_.get(); }

 private:
  std::mutex mutex_;
  base::UniqueFd master_;  // non-blocking, as the pty's master is opened
};

// Writes every queued message, batching what waits, until the queue is closed, a write fails or
// the stop signal is raised while a write waits for room.
void pty_input_writer(session::QueueReceiver<session::Bytes> input,
                      std::shared_ptr<PtyInput> device, std::shared_ptr<const StopSignal> stop);

}  // namespace vexa::host::shells
