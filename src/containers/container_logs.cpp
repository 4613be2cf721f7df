// A container's log stream, split into its readers' streams.
#include <sys/socket.h>

#include <atomic>
#include <memory>

#include "base/runtime_thread.h"
#include "containers/engine_container.h"
#include "containers/exec_frames.h"
#include "containers/json_read.h"
#include "containers/request_texts.h"

namespace vexa::containers {

namespace {

struct RawTtyConfig {
  bool tty = false;
};
struct RawTtyInspect {
  RawTtyConfig config;
};

// One end of a socket pair for a reader, the other for the pump.
std::expected<std::pair<base::UniqueFd, base::UniqueFd>, EngineError> socket_pair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return std::unexpected(os_failure("Logs", errno));
  return std::pair{base::UniqueFd(fds[0]), base::UniqueFd(fds[1])};
}

// Feeds the log body to the readers' sockets until the body ends, the service fails, or every
// reader has gone (then `stop` is set and wakes the wait for more log). The service sends the
// answer's head only with the first line, so the pump waits for it too.
void pump(Connection request, bool tty, Connection out, Connection err, SharedEvent stop) {
  auto answer = read_stream_answer(std::move(request), "Logs", std::nullopt, &stop);
  if (!answer) return;
  HttpStream& body = *answer;
  std::string block(1 << 16, '\0');
  FrameDecoder decoder;
  bool out_open = true, err_open = true;
  const auto feed = [&](const Connection& to, bool& open, std::string_view data) {
    if (open && !data.empty() && !to.write_all(data, std::nullopt, &stop)) open = false;
  };
  for (;;) {
    const auto got = body.read(block, std::nullopt, &stop);
    if (!got || *got == 0) break;
    std::string_view input(block.data(), *got);
    if (tty) {
      feed(out, out_open, input);
    }
    while (!tty && !input.empty()) {
      const auto step = decoder.next(input);
      if (!step) return;
      feed(step->stream == FrameStream::Stdout ? out : err, step->stream == FrameStream::Stdout ? out_open : err_open,
           step->data);
      input.remove_prefix(step->consumed);
    }
    if (!out_open && (tty || !err_open)) break;
  }
}

}  // namespace

namespace json {
template <>
struct Fields<RawTtyConfig> {
  static constexpr auto list = std::tuple{Field{"Tty", &RawTtyConfig::tty}};
};
template <>
struct Fields<RawTtyInspect> {
  static constexpr auto list = std::tuple{Field{"Config", &RawTtyInspect::config}};
};
}  // namespace json

std::expected<LogStreams, EngineError> EngineContainer::logs(const LogsOptions& options) const {
  // Only a container without a terminal multiplexes its log into two streams.
  const auto details = call("Logs", "GET", "/json");
  if (!details) return std::unexpected(details.error());
  auto tree = json::parse_tree(details->body);
  const auto shape = tree ? json::read_tree_record<RawTtyInspect>(*tree) : std::nullopt;
  if (!shape) return std::unexpected(bad_answer(kBadDetails));
  const bool tty = shape->config.tty;

  const auto segment = path_segment(id_);
  if (!segment) return std::unexpected(segment.error());
  std::vector<std::pair<std::string_view, std::string>> parameters = {
      {"follow", options.follow ? "true" : "false"},
      {"stdout", "true"},
      {"stderr", "true"},
      {"tail", std::to_string(options.tail)},
      {"timestamps", options.second_flag ? "true" : "false"}};
  if (options.since) parameters.emplace_back("since", std::to_string(unix_seconds(options.since)));
  if (options.until) parameters.emplace_back("until", std::to_string(unix_seconds(options.until)));
  auto stop = SharedEvent::create();
  if (!stop) return std::unexpected(stop.error());
  auto request = send_request(*endpoint_, "Logs",
                              api_request("GET", "/containers/" + *segment + "/logs" + query(parameters)), &*stop);
  if (!request) return std::unexpected(request.error());

  auto out_pair = socket_pair();
  auto err_pair = socket_pair();
  if (!out_pair || !err_pair) return std::unexpected(out_pair ? err_pair.error() : out_pair.error());
  // The pump stops once every reader's stream has been cancelled or let go.
  auto readers_left = std::make_shared<std::atomic<int>>(tty ? 1 : 2);
  const auto on_end = [readers_left, stop = *stop] {
    if (readers_left->fetch_sub(1) == 1) stop.set();
  };
  LogStreams streams{{}, PipeReader(std::make_shared<StreamHandle>(Connection(std::move(out_pair->first)), "", on_end)),
                     std::nullopt};
  streams.handles.push_back(streams.stdout_reader.handle());
  if (!tty) {
    streams.stderr_reader.emplace(std::make_shared<StreamHandle>(Connection(std::move(err_pair->first)), "", on_end));
    streams.handles.push_back(streams.stderr_reader->handle());
  }
  struct PumpEnds {
    Connection request;
    Connection out;
    Connection err;
  };
  auto ends = std::make_shared<PumpEnds>(PumpEnds{std::move(*request),
                                                  Connection(std::move(out_pair->second)),
                                                  Connection(std::move(err_pair->second))});
  const auto pumping = base::start_plain_runtime_thread("logs", [ends, tty, stop = *stop] {
    pump(std::move(ends->request), tty, std::move(ends->out), std::move(ends->err), stop);
  });
  if (!pumping) return std::unexpected(os_failure("Logs", pumping.error().code.value()));
  return streams;
}

}  // namespace vexa::containers
