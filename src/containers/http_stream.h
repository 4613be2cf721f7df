// HttpStream: one HTTP/1.1 request to the service on a connection of its own, and its answer:
// the head, then the body by its framing (Content-Length, chunked, or until the service closes),
// whole, piece by piece or line by line; or, after "101", the raw connection. Every read is
// capped and bounded by a deadline or a cancel event, so a broken or hostile service ends in an
// error with memory bounded: a head past 64 KiB, a line past its cap, an answer past its cap, a
// body cut short or framed two ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/http_chunked.h"
#include "containers/connection.h"
#include "containers/engine_error.h"

namespace vexa::containers {

inline constexpr std::size_t kMaxAnswerBytes = 64u << 20;
inline constexpr std::size_t kMaxJsonLineBytes = 1u << 20;

// BadAnswer texts of the transport.
inline constexpr std::string_view kBadHttp = "an HTTP answer";
inline constexpr std::string_view kTooLarge = "an answer past its size limit";

struct HttpRequest {
  std::string_view method;          // "GET", "POST", "DELETE"
  std::string target;               // origin form, already percent-encoded
  std::optional<std::string> body;  // JSON, sent with its length
  bool upgrade = false;             // asks for the raw stream ("Upgrade: tcp")
  std::string_view content_type = "application/json";
};

// The request's bytes: the head with Host, Content-Length and Connection, then the body.
[[nodiscard]] std::string http_request_text(const HttpRequest& request);

class HttpStream {
 public:
  // Connects, sends the request and reads the answer's head. `call` names the request in errors.
  [[nodiscard]] static std::expected<HttpStream, EngineError> start(const std::filesystem::path& socket,
                                                                    std::string_view call,
                                                                    const HttpRequest& request,
                                                                    const Deadline& deadline,
                                                                    const SharedEvent* cancel = nullptr);

  // The same on a connection whose request has been sent already (a streamed upload).
  [[nodiscard]] static std::expected<HttpStream, EngineError> read_answer(Connection connection,
                                                                          std::string_view call,
                                                                          const Deadline& deadline,
                                                                          const SharedEvent* cancel = nullptr);

  [[nodiscard]] std::uint16_t status() const { return status_; }
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;

  // The next bytes of the body, 0 at its end. A body cut short is a BadAnswer.
  [[nodiscard]] std::expected<std::size_t, EngineError> read(std::span<char> buffer, const Deadline& deadline,
                                                             const SharedEvent* cancel = nullptr);

  // The whole body; past `cap` bytes a BadAnswer.
  [[nodiscard]] std::expected<std::string, EngineError> read_all(std::size_t cap, const Deadline& deadline,
                                                                 const SharedEvent* cancel = nullptr);

  // The next line of the body without its LF (a last line without one counts); none at the end.
  // A line past `cap` bytes is a BadAnswer.
  [[nodiscard]] std::expected<std::optional<std::string>, EngineError> read_line(
      std::size_t cap, const Deadline& deadline, const SharedEvent* cancel = nullptr);

  // After 101: the bytes that came with the head, and the connection itself.
  [[nodiscard]] std::string take_early_bytes();
  [[nodiscard]] Connection& connection() { return connection_; }
  [[nodiscard]] Connection take_connection() && { return std::move(connection_); }

 private:
  enum class Framing : std::uint8_t { None, Length, Chunked, UntilClose, Upgraded };

  HttpStream(std::string_view call, Connection connection) : call_(call), connection_(std::move(connection)) {}

  [[nodiscard]] std::expected<void, EngineError> read_head(const Deadline& deadline, const SharedEvent* cancel);
  // Reads more bytes into buffer_; false at the end of the stream.
  [[nodiscard]] std::expected<bool, EngineError> fill(const Deadline& deadline, const SharedEvent* cancel);
  [[nodiscard]] EngineError failure(int os_error) const;

  std::string_view call_;
  Connection connection_;
  std::uint16_t status_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  Framing framing_ = Framing::None;
  std::uint64_t remaining_ = 0;  // Length framing
  base::ChunkedDecoder chunked_;
  bool ended_ = false;
  std::string buffer_;  // read from the connection, not yet used
  std::size_t used_ = 0;
  std::string line_rest_;  // body bytes read past the last line given out
};

}  // namespace vexa::containers
