// Process streams and the command's state.
#include "containers/process_streams.h"

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "containers/json_read.h"
#include "containers/request_texts.h"

namespace vexa::containers {

StreamHandle::StreamHandle(Connection connection, std::string early, std::function<void()> on_end)
    : connection_(std::move(connection)), early_(std::move(early)), on_end_(std::move(on_end)) {}

StreamHandle::~StreamHandle() { end_once(); }

void StreamHandle::end_once() {
  // The exchange lets one caller through, so cancel() followed by the destructor, or two threads
  // cancelling at once, run on_end_ a single time.
  if (on_end_ && !ended_.exchange(true)) on_end_();
}

std::expected<std::size_t, int> StreamHandle::read(std::span<char> buffer) {
  // An empty buffer also gives 0, so a caller that takes 0 for the end must pass room for at least
  // one byte.
  if (buffer.empty() || cancelled()) return 0;
  if (early_used_ < early_.size()) {
    // With 8 early bytes and a buffer of 5, the first read gives 5 and the second 3; early bytes
    // are not topped up from the socket, so a short read is normal.
    const std::size_t take = std::min(buffer.size(), early_.size() - early_used_);
    std::memcpy(buffer.data(), early_.data() + early_used_, take);
    early_used_ += take;
    // The swap gives the memory back. early_used_ keeps its value, but the size is now 0, so later
    // reads go straight to the socket.
    if (early_used_ == early_.size()) std::string().swap(early_);
    return take;
  }
  const auto got = connection_.read_some(buffer, std::nullopt);
  // cancel() may have come while this read was blocked; bytes that still arrived are then dropped
  // and the caller sees the end.
  if (got) return cancelled() ? 0 : *got;
  if (got.error() == ECONNRESET || got.error() == EPIPE) return 0;
  return std::unexpected(got.error());
}

std::expected<void, int> StreamHandle::write(std::string_view bytes) {
  if (cancelled()) return std::unexpected(EPIPE);
  const auto sent = connection_.write_all(bytes, std::nullopt);
  // A reset and a closed peer look the same to the writer; other errors keep their errno.
  if (!sent && sent.error() == ECONNRESET) return std::unexpected(EPIPE);
  return sent;
}

void StreamHandle::cancel() {
  // The flag goes first: a reader woken by the shutdown must already find it set, or it could
  // report the shutdown's outcome as its own result.
  cancelled_.store(true, std::memory_order_release);
  connection_.shutdown();
  end_once();
}

void cancel_all_io(const std::vector<StdHandle>& handles) {
  for (const StdHandle& handle : handles) handle->cancel();
}

EngineProcess::EngineProcess(std::shared_ptr<const EngineEndpoint> endpoint, std::string exec_id)
    : endpoint_(std::move(endpoint)), exec_id_(std::move(exec_id)) {}

namespace {

struct RawExecState {
  bool running = false;
  std::int32_t exit_code = 0;
  // Stays 0 when the answer names no process, and hang_up() then sends no signal.
  std::int32_t pid = 0;
};

}  // namespace

namespace json {
template <>
struct Fields<RawExecState> {
  static constexpr auto list =
      std::tuple{Field{"Running", &RawExecState::running},
                 Field{"ExitCode", &RawExecState::exit_code}, Field{"Pid", &RawExecState::pid}};
};
}  // namespace json

namespace {

// Shared by state() and hang_up(). An id that cannot stand in a path fails before any request is
// made; a body that is no JSON and one with fields of the wrong kind give the same error.
std::expected<RawExecState, EngineError> exec_state(const EngineEndpoint& endpoint,
                                                    const std::string& exec_id) {
  const auto segment = path_segment(exec_id);
  if (!segment) return std::unexpected(segment.error());
  const auto answer =
      engine_call(endpoint, "GetState", api_request("GET", "/exec/" + *segment + "/json"));
  if (!answer) return std::unexpected(answer.error());
  auto tree = json::parse_tree(answer->body);
  const auto raw = tree ? json::read_tree_record<RawExecState>(*tree) : std::nullopt;
  if (!raw) return std::unexpected(bad_answer("a command's state"));
  return *raw;
}

}  // namespace

std::expected<ProcessStatus, EngineError> EngineProcess::state() const {
  const auto raw = exec_state(*endpoint_, exec_id_);
  if (!raw) return std::unexpected(raw.error());
  if (raw->running) return process_status::Running{};
  return process_status::Exited{raw->exit_code};
}

std::expected<void, EngineError> EngineProcess::hang_up() const {
  const auto raw = exec_state(*endpoint_, exec_id_);
  if (!raw) return std::unexpected(raw.error());
  // The check on the pid matters because kill() with 0 or a negative number signals whole process
  // groups, 0 being this program's own. The result is dropped: a command that ended since the
  // answer needs no signal, and the call still succeeds.
  if (raw->running && raw->pid > 0) (void)::kill(raw->pid, SIGHUP);
  return {};
}

std::expected<ProcessStatus, EngineError> EngineProcess::wait_exit(std::optional<base::Duration> limit) const {
  const Deadline deadline = deadline_after(limit);
  auto pause = std::chrono::milliseconds(5);
  for (;;) {
    auto status = state();
    // A failed question ends the wait at once and is handed on; there is no second try.
    if (!status || !std::holds_alternative<process_status::Running>(*status)) return status;
    // Checked after the state was asked, so even a limit that is already used up gets one real
    // answer.
    if (has_passed(deadline)) return status;
    // The sleep is cut to the time left, so a long pause does not overshoot the deadline and the
    // state is asked once more when it is reached. A negative rest makes sleep_for return at once.
    std::this_thread::sleep_for(deadline ? std::min<std::chrono::nanoseconds>(pause, *deadline - std::chrono::steady_clock::now())
                                         : std::chrono::nanoseconds(pause));
    // The pauses run 5, 10, 20, 40, 80, 160 and then 200 ms: short commands are noticed quickly,
    // long ones cost about five requests a second.
    pause = std::min(pause * 2, std::chrono::milliseconds(200));
  }
}

std::expected<void, EngineError> EngineProcess::resize_tty(std::uint16_t rows, std::uint16_t columns) const {
  if (rows == 0 || columns == 0) return std::unexpected(invalid("a terminal has no rows or columns"));
  const auto segment = path_segment(exec_id_);
  if (!segment) return std::unexpected(segment.error());
  // For the id "e1" with 24 rows and 80 columns the path is "/exec/e1/resize?h=24&w=80".
  const auto answer =
      engine_call(*endpoint_, "ResizeTty",
                  api_request("POST", "/exec/" + *segment + "/resize" +
                                          query({{"h", std::to_string(rows)}, {"w", std::to_string(columns)}})));
  if (!answer) return std::unexpected(answer.error());
  return {};
}

TtyStreams tty_streams(EngineTtyProcess process) {
  // Copied out before the process is moved into the result. Reader, writer and tty_process then
  // share one StreamHandle, so the stream is let go when the last of them is.
  StdHandle handle = process.tty;
  return TtyStreams{PipeReader(handle), PipeWriter(handle), std::move(process)};
}

void cancel_io(const EngineTtyProcess& process) { process.tty->cancel(); }

}  // namespace vexa::containers
