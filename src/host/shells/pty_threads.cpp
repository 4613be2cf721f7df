// The reader and writer threads of local shells.
#include "host/shells/pty_threads.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "host/shells/pty_output.h"

namespace vexa::host::shells {

namespace {

enum class Ready { Pty, Stop, Timeout, Error };

// Waits until the master is ready for `events`, the stop signal is raised or `timeout_ms` has
// passed (-1: no limit).
Ready wait_ready(int master, short events, const StopSignal& stop, int timeout_ms = -1) {
  pollfd fds[2] = {{master, events, 0}, {stop.fd(), POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Ready::Error;
    if (n == 0) return Ready::Timeout;
    if ((fds[1].revents & POLLIN) != 0) return Ready::Stop;
    // A hang-up or an error shows in the next read or write.
    if (fds[0].revents != 0) return Ready::Pty;
  }
}

std::size_t bytes_waiting(int fd) {
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<std::size_t>(waiting);
}

enum class Got { Bytes, Empty, End };

class OutputReader {
 public:
  explicit OutputReader(ReaderState state) : s_(std::move(state)) {}

  void run() {
    // The master is non-blocking: the reader reads first and waits only once it is told the pty
    // is empty, so a flood costs reads and no polls. Every kReadsPerWake reads it polls anyway,
    // which is where it sees the stop signal while the program keeps writing.
    bool empty = false;
    for (;;) {
      if (empty || reads_ >= kReadsPerWake) {
        const Ready ready = poll_master(-1);
        if (ready == Ready::Error) break;
        if (ready == Ready::Stop) {
          drain();
          break;
        }
        reads_ = 0;
      }
      filled_ = 0;
      Got got = Got::Bytes;
      while (got == Got::Bytes && filled_ < kMaxChunk && reads_ < kReadsPerWake) {
        got = read_more(kMaxChunk - filled_);
      }
      // While the UI has not taken the chunks before, it looks at this one no sooner: what the
      // program writes meanwhile joins it, so a flood reaches the UI in a few large chunks
      // instead of one per read (whose count per frame is bounded). Nothing waits while the
      // UI has taken everything, and the wait for more is short.
      while (got != Got::End && filled_ > 0 && filled_ < kMaxChunk && s_.output.has_queued() &&
             poll_master(kJoinWaitMs) == Ready::Pty) {
        got = read_more(kMaxChunk - filled_);
      }
      if (filled_ > 0 && !deliver()) break;
      if (got == Got::End) break;
      empty = got == Got::Empty;
    }
    (void)s_.end_of_output.send(session::Unit{});
  }

 private:
  Ready poll_master(int timeout_ms) {
    if (s_.counts) s_.counts->polls.fetch_add(1, std::memory_order_relaxed);
    return wait_ready(s_.master.get(), POLLIN, *s_.stop, timeout_ms);
  }

  // Reads up to `limit` bytes into the room after what it holds.
  Got read_more(std::size_t limit) {
    ssize_t n;
    do {
      n = ::read(s_.master.get(), room_.get() + filled_, limit);
    } while (n < 0 && errno == EINTR);
    ++reads_;
    if (s_.counts) s_.counts->reads.fetch_add(1, std::memory_order_relaxed);
    if (n > 0) {
      filled_ += static_cast<std::size_t>(n);
      return Got::Bytes;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Got::Empty;
    // EIO: every slave descriptor is closed, the usual end of output.
    return Got::End;
  }

  // Queues what the pty holds now, in chunks; a job that keeps writing cannot hold it up.
  void drain() {
    std::size_t left = bytes_waiting(s_.master.get());
    while (left > 0) {
      filled_ = 0;
      if (read_more(std::min(left, kMaxChunk)) != Got::Bytes || !deliver()) return;
      left -= std::min(left, filled_);
    }
  }

  // Queues what the room holds as one chunk.
  bool deliver() {
    session::OutputChunk chunk = s_.chunks->take();
    chunk.assign(room_.get(), room_.get() + filled_);
    if (!s_.visible_output->load(std::memory_order_relaxed) && has_visible_output(chunk)) {
      s_.visible_output->store(true);
    }
    // Only a watched shell has its output scanned for kitty keyboard requests.
    const bool request = s_.kitty_requests && kitty_.feed(chunk);
    // Blocks while 256 chunks wait for the UI; fails once the session is gone.
    if (!s_.output.send_blocking(std::move(chunk))) return false;
    if (request) (void)s_.kitty_requests->try_send(session::Unit{});
    session::notify_output(s_.notifier);
    return true;
  }

  ReaderState s_;
  KittyRequestRecognizer kitty_;
  // Read into as it is, never cleared: a read writes what it brings and nothing else is looked at.
  std::unique_ptr<std::uint8_t[]> room_ = std::make_unique_for_overwrite<std::uint8_t[]>(kMaxChunk);
  std::size_t filled_ = 0;
  std::size_t reads_ = 0;  // since the last poll
};

bool write_all(int fd, const session::Bytes& bytes, const StopSignal& stop) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait_ready(fd, POLLOUT, stop) != Ready::Pty) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

void pty_output_reader(ReaderState state) { OutputReader(std::move(state)).run(); }

std::size_t PtyInput::write_now(std::span<const std::uint8_t> bytes,
                                const session::QueueSender<session::Bytes>& queue) {
  const std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || queue.has_queued() || queue.is_closed()) return 0;
  ssize_t n;
  do {
    n = ::write(master_.get(), bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void pty_input_writer(session::QueueReceiver<session::Bytes> input,
                      std::shared_ptr<PtyInput> device, std::shared_ptr<const StopSignal> stop) {
  for (;;) {
    // The wait holds no lock, so the UI thread writes while nothing is queued; the take and the
    // write hold it, so the UI thread never writes between a take and its write.
    input.wait_blocking();
    const std::unique_lock hold = device->hold();
    // Only this thread takes: after the wait, nothing here means every sender is gone.
    auto first = input.try_receive();
    if (!first) return;
    session::Bytes batch = std::move(*first);
    while (auto more = input.try_receive()) batch.insert(batch.end(), more->begin(), more->end());
    if (!write_all(device->fd(), batch, *stop)) return;
  }
}

}  // namespace vexa::host::shells
