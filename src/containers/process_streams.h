// The streams of a command run in a container and of a container's logs, and the command as a
// process of the service. A stream is a connected socket shared by its holders (the upgraded
// exec connection, or one end of the socket pair a log stream is split into), read and written
// through poll; cancelling it shuts the socket down, which wakes a read blocked on another
// thread. A read of a cancelled, closed or reset stream is its end; a write to one is EPIPE.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "containers/connection.h"
#include "containers/engine_call.h"
#include "containers/engine_error.h"

namespace vexa::containers {

class StreamHandle {
 public:
  // `early` holds bytes read past an answer's head, given out before the socket's own.
  // `on_end` runs once, when the stream is cancelled or its last holder lets it go, whichever
  // comes first (a pump feeding the stream learns that nobody reads it any more).
  StreamHandle(Connection connection, std::string early, std::function<void()> on_end = {});
  StreamHandle(const StreamHandle&) = delete;
  StreamHandle& operator=(const StreamHandle&) = delete;
  ~StreamHandle();

  // Bytes read (0 at the end); errno of a failure other than a reset. One reader at a time.
  [[nodiscard]] std::expected<std::size_t, int> read(std::span<char> buffer);
  // Every byte, or EPIPE once the stream was cancelled, closed or reset. One writer at a time.
  [[nodiscard]] std::expected<void, int> write(std::string_view bytes);

  // From any thread: marks the stream cancelled, then shuts the socket down.
  void cancel();
  [[nodiscard]] bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  void end_once();

  Connection connection_;
  std::string early_;
  std::size_t early_used_ = 0;
  std::atomic<bool> cancelled_{false};
  std::function<void()> on_end_;
  std::atomic<bool> ended_{false};
};

using StdHandle = std::shared_ptr<StreamHandle>;

class PipeReader {
 public:
  explicit PipeReader(StdHandle handle) : handle_(std::move(handle)) {}
  [[nodiscard]] std::expected<std::size_t, int> read(std::span<char> buffer) const { return handle_->read(buffer); }
  [[nodiscard]] const StdHandle& handle() const { return handle_; }

 private:
  StdHandle handle_;
};

class PipeWriter {
 public:
  explicit PipeWriter(StdHandle handle) : handle_(std::move(handle)) {}
  [[nodiscard]] std::expected<void, int> write(std::string_view bytes) const { return handle_->write(bytes); }

 private:
  StdHandle handle_;
};

void cancel_all_io(const std::vector<StdHandle>& handles);

namespace process_status {
struct Exited {
  std::int32_t code = 0;
  friend bool operator==(const Exited&, const Exited&) = default;
};
// Never given by this service: a command ended by signal n reports exit code 128 + n.
struct Signaled {
  std::int32_t signal = 0;
  friend bool operator==(const Signaled&, const Signaled&) = default;
};
struct Running {
  friend bool operator==(const Running&, const Running&) = default;
};
}  // namespace process_status

using ProcessStatus = std::variant<process_status::Exited, process_status::Signaled, process_status::Running>;

// A command the service runs in a container, known by its exec id.
class EngineProcess {
 public:
  EngineProcess(std::shared_ptr<const EngineEndpoint> endpoint, std::string exec_id);

  [[nodiscard]] const std::string& exec_id() const { return exec_id_; }

  // Running, or Exited with its code; a ServiceCall "GetState".
  [[nodiscard]] std::expected<ProcessStatus, EngineError> state() const;

  // Waits for the end within the limit (none: no limit), asking the service as it goes;
  // Running when the time ran out.
  [[nodiscard]] std::expected<ProcessStatus, EngineError> wait_exit(std::optional<base::Duration> limit) const;

  // SIGHUP to the command while it runs, as a terminal's hang-up gives it: the service runs
  // on this computer and names the command's process by its id here. A ServiceCall "GetState".
  [[nodiscard]] std::expected<void, EngineError> hang_up() const;

  // Invalid "a terminal has no rows or columns" for a 0; a ServiceCall "ResizeTty".
  [[nodiscard]] std::expected<void, EngineError> resize_tty(std::uint16_t rows, std::uint16_t columns) const;

 private:
  std::shared_ptr<const EngineEndpoint> endpoint_;
  std::string exec_id_;
};

struct EngineTtyProcess {
  std::shared_ptr<EngineProcess> process;
  StdHandle tty;
};

struct TtyStreams {
  PipeReader reader;
  PipeWriter writer;
  EngineTtyProcess tty_process;
};

// The terminal's reader and writer, one socket under both: one thread may read while another
// writes.
[[nodiscard]] TtyStreams tty_streams(EngineTtyProcess process);

// Cancels the terminal's stream.
void cancel_io(const EngineTtyProcess& process);

}  // namespace vexa::containers
