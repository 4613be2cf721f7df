// Pulling and building images: streamed JSON lines of progress, an error line failing the call.
#include <cerrno>

#include "containers/build_context.h"
#include "containers/engine_session.h"
#include "containers/image_reference.h"
#include "containers/json_read.h"
#include "containers/request_texts.h"

namespace vexa::containers {

namespace {

struct RawProgressDetail {
  std::uint64_t current = 0;
  std::uint64_t total = 0;
};

// One line of a pull's or a build's stream.
struct RawProgress {
  std::string status;
  std::optional<std::string> id;
  RawProgressDetail progress_detail;
  std::optional<std::string> stream;
  std::optional<std::string> error;
};

}  // namespace

namespace json {
template <>
struct Fields<RawProgressDetail> {
  static constexpr auto list =
      std::tuple{Field{"current", &RawProgressDetail::current}, Field{"total", &RawProgressDetail::total}};
};
template <>
struct Fields<RawProgress> {
  static constexpr auto list =
      std::tuple{Field{"status", &RawProgress::status}, Field{"id", &RawProgress::id},
                 Field{"progressDetail", &RawProgress::progress_detail}, Field{"stream", &RawProgress::stream},
                 Field{"error", &RawProgress::error}};
};
}  // namespace json

namespace {

EngineError failed(std::string_view call, std::string message) {
  return {engine_errors::ServiceCall{call, 200, 0, std::move(message)}};
}

// Reads the lines to the end, each to the sink; an "error" line ends it as a failure of `call`.
std::expected<void, EngineError> follow_progress(HttpStream& stream, std::string_view call, std::string_view bad,
                                                 const ProgressSink& sink, const SharedEvent* cancel) {
  for (;;) {
    auto line = stream.read_line(kMaxJsonLineBytes, std::nullopt, cancel);
    if (!line) return std::unexpected(line.error());
    if (!*line) return {};
    if ((*line)->empty()) continue;
    auto tree = json::parse_tree(**line);
    auto raw = tree ? json::read_tree_record<RawProgress>(*tree) : std::nullopt;
    if (!raw) return std::unexpected(bad_answer(bad));
    if (raw->error) return std::unexpected(failed(call, std::move(*raw->error)));
    ProgressMessage message{raw->stream ? std::move(*raw->stream) : std::move(raw->status), std::move(raw->id),
                            raw->progress_detail.current, raw->progress_detail.total};
    if (message.id && message.id->empty()) message.id.reset();
    if (sink) sink(std::move(message));
  }
}

std::string chunk(std::string_view piece) {
  char size[20];
  const int length = std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
  std::string framed(size, static_cast<std::size_t>(length));
  framed.append(piece).append("\r\n");
  return framed;
}

}  // namespace

std::expected<void, EngineError> EngineSession::pull_image(const ImageReference& reference, const ProgressSink& sink,
                                                           const SharedEvent* cancel) const {
  std::vector<std::pair<std::string_view, std::string>> parameters;
  if (const auto* tag = std::get_if<ImageTag>(&reference.tag_or_digest)) {
    parameters = {{"fromImage", reference.name()}, {"tag", tag->text}};
  } else {
    parameters = {{"fromImage", reference.fmt()}};
  }
  // The head comes with the first progress line, which a slow registry may keep waiting.
  auto stream = engine_stream(*endpoint_, "PullImage", api_request("POST", "/images/create" + query(parameters)),
                              std::nullopt, cancel);
  if (!stream) return std::unexpected(stream.error());
  return follow_progress(*stream, "PullImage", "a pull's progress", sink, cancel);
}

std::expected<void, EngineError> EngineSession::build_image(const BuildRequest& request, const ProgressSink& sink) const {
  const std::string tag = local_image_name(request.tag);
  const std::string dockerfile = request.dockerfile.value_or(default_build_file(request.context));
  if (auto checked = check_text(tag); !checked) return std::unexpected(checked.error());
  if (auto checked = check_text(dockerfile); !checked) return std::unexpected(checked.error());
  const SharedEvent* cancel = request.cancel ? &*request.cancel : nullptr;
  const Deadline connect_deadline = deadline_after(kRequestLimit);
  auto connection = Connection::connect(endpoint_->socket, connect_deadline);
  if (!connection) return std::unexpected(os_failure("BuildImage", connection.error()));
  std::vector<std::pair<std::string_view, std::string>> parameters = {
      {"t", tag}, {"dockerfile", dockerfile}, {"rm", "true"}};
  if (!request.build_args.empty()) {
    nlohmann::json arguments = nlohmann::json::object();
    for (const auto& [name, value] : request.build_args) {
      if (auto checked = check_text(name); !checked) return std::unexpected(checked.error());
      if (auto checked = check_text(value); !checked) return std::unexpected(checked.error());
      arguments[name] = value;
    }
    parameters.emplace_back("buildargs", json_text(arguments));
  }
  if (request.no_cache) parameters.emplace_back("nocache", "true");
  if (request.pull) parameters.emplace_back("pull", "true");
  const std::string target = std::string(kApiPrefix) + "/build" + query(parameters);
  const std::string head = "POST " + target +
                           " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/x-tar\r\n"
                           "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  int send_error = 0;
  const auto send = [&](std::string_view bytes) {
    const auto sent = connection->write_all(bytes, std::nullopt, cancel);
    if (!sent) send_error = sent.error();
    return sent.has_value();
  };
  if (!send(head)) return std::unexpected(os_failure("BuildImage", send_error));
  const auto written = write_build_context(request.context, dockerfile,
                                           [&](std::string_view piece) { return piece.empty() || send(chunk(piece)); });
  if (!written && std::holds_alternative<engine_errors::DockerfileUnreadable>(written.error().value)) {
    return std::unexpected(written.error());
  }
  if (send_error == ECANCELED) return std::unexpected(os_failure("BuildImage", ECANCELED));
  // A service that refused the request early stops reading; its answer still says why.
  if (written) (void)send("0\r\n\r\n");
  auto stream = read_stream_answer(std::move(*connection), "BuildImage", std::nullopt, cancel);
  if (!stream) return std::unexpected(stream.error());
  if (!written) return std::unexpected(written.error());
  return follow_progress(*stream, "BuildImage", "a build's progress", sink, cancel);
}

}  // namespace vexa::containers
