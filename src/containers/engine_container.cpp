// A container's lifecycle, details and usage.
#include "containers/engine_container.h"
#include "containers/container_json.h"

#include <signal.h>

#include "containers/podman_shapes.h"
#include "containers/request_texts.h"

namespace vexa::containers {

// Turns each operation on one container into a single HTTP request. A public method builds the end
// of the path and its query, call() puts the container's id in front and sends it, and the method
// then returns nothing, a parsed answer or the error as it came. No state of the container is
// remembered between calls, so a container that has gone shows only as the service's error on the
// next one. The names handed to call(), such as "Start", also decide the error's kind in
// engine_error.cpp, so the two must change together.
EngineContainer::EngineContainer(std::shared_ptr<const EngineEndpoint> endpoint, std::string id)
    : endpoint_(std::move(endpoint)), id_(std::move(id)) {}

std::int32_t stop_timeout_seconds(const StopTimeout& timeout) {
  // The two negative results stand for the variant's special cases alone; a Seconds value cannot
  // produce one.
  if (std::holds_alternative<stop_timeouts::Lowest>(timeout)) return INT32_MIN;
  if (std::holds_alternative<stop_timeouts::MinusOne>(timeout)) return -1;
  const base::Duration duration = std::get<stop_timeouts::Seconds>(timeout).duration;
  // Rounding up keeps a short wait from becoming none: 0 s and 500,000,000 ns is sent as 1, not 0.
  const std::uint64_t seconds = duration.seconds + (duration.nanos != 0 ? 1 : 0);
  // The comparison is made in 64 bits, before the cast could wrap a large value into a negative
  // one.
  return seconds > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(seconds);
}

int signal_number(ContainerSignal signal) {
  switch (signal) {
    case ContainerSignal::Hangup: return SIGHUP;
    case ContainerSignal::Interrupt: return SIGINT;
    case ContainerSignal::Terminate: return SIGTERM;
    case ContainerSignal::Kill: return SIGKILL;
  }
  // Reached only by a value outside the enumeration.
  return SIGTERM;
}

std::vector<std::string> format_env_pair(std::vector<std::pair<std::string, std::string>> pairs) {
  std::vector<std::string> entries;
  entries.reserve(pairs.size());
  // Order and duplicates are kept: {"A", "1"} becomes "A=1".
  for (auto& [name, value] : pairs) entries.push_back(std::move(name) + "=" + std::move(value));
  return entries;
}

std::int64_t unix_seconds(const std::optional<std::chrono::system_clock::time_point>& time) {
  if (!time) return 0;
  // Floor rounds down on both sides of 1970: 1.9 s gives 1, and -0.5 s gives -1, which then
  // becomes 0.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time->time_since_epoch()).count();
  return seconds < 0 ? 0 : seconds;
}

std::expected<EngineAnswer, EngineError> EngineContainer::call(std::string_view name, std::string_view method,
                                                               std::string_view tail, const nlohmann::json* body) const {
  const auto segment = path_segment(id_);
  // An id that cannot be a path segment fails here, before anything is sent.
  if (!segment) return std::unexpected(segment.error());
  return engine_call(*endpoint_, name, api_request(method, "/containers/" + *segment + std::string(tail), body));
}

std::expected<void, EngineError> EngineContainer::start() const {
  // A container that already runs is an error here too: 304 is above the limit of engine_call and
  // becomes ContainerRunning.
  if (auto answer = call("Start", "POST", "/start"); !answer) return std::unexpected(answer.error());
  return {};
}

std::expected<void, EngineError> EngineContainer::stop(const StopTimeout& timeout) const {
  const std::string tail = "/stop" + query({{"t", std::to_string(stop_timeout_seconds(timeout))}});
  if (auto answer = call("Stop", "POST", tail); !answer) return std::unexpected(answer.error());
  return {};
}

std::expected<void, EngineError> EngineContainer::restart(const StopTimeout& timeout) const {
  const std::string tail = "/restart" + query({{"t", std::to_string(stop_timeout_seconds(timeout))}});
  if (auto answer = call("Restart", "POST", tail); !answer) return std::unexpected(answer.error());
  return {};
}

std::expected<void, EngineError> EngineContainer::kill(ContainerSignal signal) const {
  const std::string tail = "/kill" + query({{"signal", std::to_string(signal_number(signal))}});
  if (auto answer = call("Kill", "POST", tail); !answer) return std::unexpected(answer.error());
  return {};
}

std::expected<void, EngineError> EngineContainer::delete_container(bool force) const {
  if (auto answer = call("Delete", "DELETE", query({{"force", force ? "true" : "false"}})); !answer) {
    return std::unexpected(answer.error());
  }
  return {};
}

std::expected<ContainerInspect, EngineError> EngineContainer::inspect(bool with_size) const {
  const auto answer = call("Inspect", "GET", "/json" + query({{"size", with_size ? "true" : "false"}}));
  if (!answer) return std::unexpected(answer.error());
  auto tree = json::parse_tree(answer->body);
  if (!tree) return std::unexpected(bad_answer(kBadDetails));
  // The tree is changed in place, so this has to come before the read below.
  adapt_podman_inspect(*tree);
  return container_inspect_from_tree(*tree);
}

std::expected<ContainerUsage, EngineError> EngineContainer::stats() const {
  // Without a stream the service ends its answer, which engine_call needs as it waits for the
  // whole body.
  const auto answer = call("Stats", "GET", "/stats" + query({{"stream", "false"}}));
  if (!answer) return std::unexpected(answer.error());
  return parse_usage(answer->body);
}

}  // namespace vexa::containers
