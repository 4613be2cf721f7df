// One request to the service and its answer or error.
#include "containers/engine_call.h"

#include "containers/deadline.h"
#include "containers/json_read.h"
#include "unicode/utf8.h"

namespace vexa::containers {

namespace {

// Builds requests, sends them and turns refusals into EngineErrors. engine_call reads a complete
// answer under a single deadline, while engine_stream joins send_request and read_stream_answer
// and hands back an open stream. Both paths pass a failing status and its body to status_error.
constexpr std::size_t kMaxMessage = 4096;
constexpr std::size_t kMaxErrorBody = 65536;

bool is_failure(std::uint16_t status) { return status >= 300 && status != 101; }

}  // namespace

HttpRequest api_request(std::string_view method, std::string_view path, const nlohmann::json* body) {
  HttpRequest request;
  request.method = method;
  request.target = std::string(kApiPrefix).append(path);
  if (body != nullptr) request.body = json_text(*body);
  return request;
}

HttpRequest podman_api_request(std::string_view method, std::string_view path) {
  HttpRequest request;
  request.method = method;
  request.target = std::string(kPodmanApiPrefix).append(path);
  return request;
}

std::string json_text(const nlohmann::json& value) {
  // Compact output on one line. With the replace handler, invalid UTF-8 in a string becomes
  // U+FFFD, where the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

EngineError status_error(std::string_view call, std::uint16_t status, std::string_view body) {
  std::optional<std::string> message;
  // A JSON body counts only through a string under "message"; other JSON leaves the message empty.
  // A body that is not JSON is itself used as the message, cut first and then repaired to valid
  // UTF-8.
  if (const auto tree = json::parse_tree(body)) {
    const auto found = tree->is_object() ? tree->find("message") : tree->end();
    if (found != tree->end() && found->is_string()) message = found->get<std::string>();
  } else if (!body.empty()) {
    std::string repaired;
    unicode::append_valid_utf8(repaired, body.substr(0, kMaxMessage));
    message = std::move(repaired);
  }
  if (message && message->size() > kMaxMessage) message->resize(kMaxMessage);
  if (message && message->empty()) message.reset();
  return {engine_errors::ServiceCall{call, status, 0, std::move(message)}};
}

std::expected<EngineAnswer, EngineError> engine_call(const EngineEndpoint& endpoint, std::string_view call,
                                                     const HttpRequest& request) {
  // One deadline covers both the start and the reading of the body, so a slow start leaves less
  // time for the rest.
  const Deadline deadline = deadline_after(kRequestLimit);
  auto stream = HttpStream::start(endpoint.socket, call, request, deadline);
  if (!stream) return std::unexpected(stream.error());
  // The body is read before the status is judged, because on a failure it holds the service's
  // explanation.
  auto body = stream->read_all(kMaxAnswerBytes, deadline);
  if (!body) return std::unexpected(body.error());
  if (is_failure(stream->status())) return std::unexpected(status_error(call, stream->status(), *body));
  EngineAnswer answer{stream->status(), std::move(*body), std::nullopt};
  if (const auto version = stream->header("API-Version")) answer.api_version = std::string(*version);
  return answer;
}

// Connects and writes under a deadline of its own, then returns the connection with the answer
// still unread. `cancel` reaches only the write, not the connect.
std::expected<Connection, EngineError> send_request(const EngineEndpoint& endpoint, std::string_view call,
                                                   const HttpRequest& request, const SharedEvent* cancel) {
  const Deadline deadline = deadline_after(kRequestLimit);
  auto connection = Connection::connect(endpoint.socket, deadline);
  if (!connection) return std::unexpected(os_failure(call, connection.error()));
  if (auto sent = connection->write_all(http_request_text(request), deadline, cancel); !sent) {
    return std::unexpected(os_failure(call, sent.error()));
  }
  return std::move(*connection);
}

std::expected<HttpStream, EngineError> read_stream_answer(Connection connection, std::string_view call,
                                                          const Deadline& head_deadline, const SharedEvent* cancel) {
  auto stream = HttpStream::read_answer(std::move(connection), call, head_deadline, cancel);
  if (!stream) return std::unexpected(stream.error());
  if (is_failure(stream->status())) {
    // The error body gets a fresh limit, since head_deadline may be none or nearly used up. If
    // reading it fails, the status is still reported, without a message.
    const auto body = stream->read_all(kMaxErrorBody, deadline_after(kRequestLimit), cancel);
    return std::unexpected(status_error(call, stream->status(), body ? std::string_view(*body) : ""));
  }
  return stream;
}

// head_deadline applies only once the request is sent; sending keeps to the limit in send_request,
// even when head_deadline is none.
std::expected<HttpStream, EngineError> engine_stream(const EngineEndpoint& endpoint, std::string_view call,
                                                     const HttpRequest& request, const Deadline& head_deadline,
                                                     const SharedEvent* cancel) {
  auto connection = send_request(endpoint, call, request, cancel);
  if (!connection) return std::unexpected(connection.error());
  return read_stream_answer(std::move(*connection), call, head_deadline, cancel);
}

}  // namespace vexa::containers
