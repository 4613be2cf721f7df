// Requests to one session's service: the endpoint they go to, the API version prefix, the
// time limit of requests without a stream, and how a failed status becomes an error carrying
// the service's message.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "containers/engine_error.h"
#include "containers/http_stream.h"

namespace vexa::containers {

// Requests without a stream must be answered whole within this.
inline constexpr base::Duration kRequestLimit{120, 0};

// The compatible API as of 1.40, the oldest the client accepts.
inline constexpr std::string_view kApiPrefix = "/v1.40";
// Podman's own API, for answers the compatible one makes slow (its network list looks up every
// container of every network).
inline constexpr std::string_view kPodmanApiPrefix = "/v4.0.0/libpod";

struct EngineEndpoint {
  std::filesystem::path socket;
};

struct EngineAnswer {
  std::uint16_t status = 0;
  std::string body;
  std::optional<std::string> api_version;  // the "API-Version" header, when the service sent one
};

// A request of this method and API path (the prefix is added), with an optional JSON body.
[[nodiscard]] HttpRequest api_request(std::string_view method, std::string_view path,
                                      const nlohmann::json* body = nullptr);
// The same on Podman's own API.
[[nodiscard]] HttpRequest podman_api_request(std::string_view method, std::string_view path);

// One request without a stream, answered whole within kRequestLimit (at most kMaxAnswerBytes).
// A status of 300 or more is a ServiceCall with it and the service's message.
[[nodiscard]] std::expected<EngineAnswer, EngineError> engine_call(const EngineEndpoint& endpoint,
                                                                   std::string_view call, const HttpRequest& request);

// A request whose answer streams: sent within kRequestLimit, its head by `head_deadline` (the
// service sends the head of some streams only with their first line), then the stream; a
// failed status is its error as above.
[[nodiscard]] std::expected<HttpStream, EngineError> engine_stream(const EngineEndpoint& endpoint,
                                                                   std::string_view call, const HttpRequest& request,
                                                                   const Deadline& head_deadline,
                                                                   const SharedEvent* cancel = nullptr);

// Connects and sends the request within kRequestLimit; the answer is read later.
[[nodiscard]] std::expected<Connection, EngineError> send_request(const EngineEndpoint& endpoint,
                                                                  std::string_view call, const HttpRequest& request,
                                                                  const SharedEvent* cancel = nullptr);

// Reads the answer's head of a sent request; a failed status is its error as above.
[[nodiscard]] std::expected<HttpStream, EngineError> read_stream_answer(Connection connection, std::string_view call,
                                                                        const Deadline& head_deadline,
                                                                        const SharedEvent* cancel = nullptr);

// The error of a failed status: the "message" of a JSON body, else the body's start.
[[nodiscard]] EngineError status_error(std::string_view call, std::uint16_t status, std::string_view body);

// JSON for a request body; invalid UTF-8 in texts is replaced, never an exception.
[[nodiscard]] std::string json_text(const nlohmann::json& value);

}  // namespace vexa::containers
