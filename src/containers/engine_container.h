// EngineContainer: the client's handle on one container of a session, known by its id, and
// what can be done with it: its lifecycle, its details and usage, commands with and without a
// terminal, and its logs. Every call blocks its thread; none may run on the UI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "containers/container_inspect.h"
#include "containers/container_usage.h"
#include "containers/engine_call.h"
#include "containers/engine_error.h"
#include "containers/process_streams.h"

namespace vexa::containers {

// Collected output of a command without a terminal is kept up to this per stream; the rest is
// read and dropped, so a command that floods its output cannot exhaust memory.
inline constexpr std::size_t kMaxExecOutput = 16u << 20;

namespace stop_timeouts {
struct Lowest {};
struct Seconds {
  base::Duration duration;
};
struct MinusOne {};
}  // namespace stop_timeouts
using StopTimeout = std::variant<stop_timeouts::Lowest, stop_timeouts::Seconds, stop_timeouts::MinusOne>;

// Whole seconds sent for a timeout: Seconds rounded up and capped at 2^31 - 1.
[[nodiscard]] std::int32_t stop_timeout_seconds(const StopTimeout& timeout);

enum class ContainerSignal : std::uint8_t { Hangup, Interrupt, Terminate, Kill };

[[nodiscard]] int signal_number(ContainerSignal signal);

struct ExecRequest {
  std::vector<std::string> argv;
  std::vector<std::string> env;  // "NAME=value"
  std::optional<std::string> working_folder;
  std::optional<std::string> user;
};

struct TtyExecRequest {
  ExecRequest exec;
  std::uint16_t rows = 0;
  std::uint16_t columns = 0;
};

struct ExecOutput {
  std::string stdout_bytes;
  std::string stderr_bytes;
  ProcessStatus status;
  bool truncated = false;  // a stream wrote more than kMaxExecOutput
};

struct LogsOptions {
  std::uint64_t tail = 0;
  std::optional<std::chrono::system_clock::time_point> since;
  std::optional<std::chrono::system_clock::time_point> until;
  bool follow = false;
  bool second_flag = false;  // the lines carry their time stamps
};

struct LogStreams {
  std::vector<StdHandle> handles;  // standard output, then standard error when there is one
  PipeReader stdout_reader;
  std::optional<PipeReader> stderr_reader;
};

// "NAME=value" entries, nothing quoted.
[[nodiscard]] std::vector<std::string> format_env_pair(std::vector<std::pair<std::string, std::string>> pairs);

// Whole seconds since 1970 for a time of the logs or the events: 0 for none or before 1970.
[[nodiscard]] std::int64_t unix_seconds(const std::optional<std::chrono::system_clock::time_point>& time);

class EngineContainer {
 public:
  EngineContainer(std::shared_ptr<const EngineEndpoint> endpoint, std::string id);

  [[nodiscard]] const std::string& id() const { return id_; }

  [[nodiscard]] std::expected<void, EngineError> start() const;
  [[nodiscard]] std::expected<void, EngineError> stop(const StopTimeout& timeout) const;
  [[nodiscard]] std::expected<void, EngineError> restart(const StopTimeout& timeout) const;
  [[nodiscard]] std::expected<void, EngineError> kill(ContainerSignal signal) const;
  [[nodiscard]] std::expected<void, EngineError> delete_container(bool force) const;
  [[nodiscard]] std::expected<ContainerInspect, EngineError> inspect(bool with_size) const;
  [[nodiscard]] std::expected<ContainerUsage, EngineError> stats() const;

  // Runs the command without a terminal and collects its output. The timeout bounds the whole
  // call: past it the streams are cancelled, the reader is given a moment and then left behind,
  // and the result is a ServiceCall "Exec" with ETIMEDOUT. The command itself is not stopped.
  [[nodiscard]] std::expected<ExecOutput, EngineError> exec(const ExecRequest& request, base::Duration timeout) const;

  // Starts the command with a terminal of that size; returns once it runs.
  [[nodiscard]] std::expected<EngineTtyProcess, EngineError> exec_tty(const TtyExecRequest& request) const;

  [[nodiscard]] std::expected<LogStreams, EngineError> logs(const LogsOptions& options) const;

 private:
  // A request on this container: "/containers/{id}" followed by `tail`.
  [[nodiscard]] std::expected<EngineAnswer, EngineError> call(std::string_view name, std::string_view method,
                                                              std::string_view tail,
                                                              const nlohmann::json* body = nullptr) const;
  // Creates the exec and starts it upgraded; the process and the raw stream.
  [[nodiscard]] std::expected<std::pair<std::shared_ptr<EngineProcess>, HttpStream>, EngineError> start_exec(
      const ExecRequest& request, bool tty, const Deadline& deadline) const;

  std::shared_ptr<const EngineEndpoint> endpoint_;
  std::string id_;
};

}  // namespace vexa::containers
