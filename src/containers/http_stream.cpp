// One HTTP/1.1 exchange with the service.
#include "containers/http_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/http_head.h"

namespace vexa::containers {

namespace {

// Sends one HTTP request over its own connection and turns the answer into a status, headers and a
// stream of body bytes. start connects, writes the request and hands the connection to
// read_answer, where read_head parses the head and picks the framing that read follows from then
// on. fill is the one place that takes bytes from the connection; they wait in buffer_, where
// used_ marks how far they have been given out. read_all and read_line are loops over read, so
// they work the same under every framing.
constexpr std::size_t kReadBlock = 65536;

}  // namespace

std::string http_request_text(const HttpRequest& request) {
  std::string text;
  text.append(request.method).append(" ").append(request.target).append(" HTTP/1.1\r\nHost: localhost\r\n");
  // A body that is present but empty still sends Content-Length: 0; without a body neither header
  // is sent.
  if (request.body) {
    text.append("Content-Type: ").append(request.content_type).append("\r\n");
    text.append("Content-Length: ").append(std::to_string(request.body->size())).append("\r\n");
  }
  // One request per connection: the service closes it after the answer, which also ends an
  // answer that has no other framing.
  text.append(request.upgrade ? "Connection: Upgrade\r\nUpgrade: tcp\r\n" : "Connection: close\r\n");
  text.append("\r\n");
  if (request.body) text.append(*request.body);
  return text;
}

// One deadline covers connecting, sending and reading the head. A request for an upgrade that gets
// another status is not an error here: the caller has to look at status().
std::expected<HttpStream, EngineError> HttpStream::start(const std::filesystem::path& socket,
                                                         std::string_view call, const HttpRequest& request,
                                                         const Deadline& deadline, const SharedEvent* cancel) {
  auto connection = Connection::connect(socket, deadline);
  if (!connection) return std::unexpected(os_failure(call, connection.error()));
  if (auto sent = connection->write_all(http_request_text(request), deadline, cancel); !sent) {
    return std::unexpected(os_failure(call, sent.error()));
  }
  auto stream = read_answer(std::move(*connection), call, deadline, cancel);
  // read_answer can't know what was asked, so the check is made here. An upgraded stream counts as
  // ended, so without it an unwanted 101 would pass for an answer with an empty body.
  if (stream && stream->framing_ == Framing::Upgraded && !request.upgrade) {
    return std::unexpected(bad_answer(kBadHttp));
  }
  return stream;
}

// The stream keeps call as a view for its error texts, so the characters must outlive the stream.
std::expected<HttpStream, EngineError> HttpStream::read_answer(Connection connection, std::string_view call,
                                                               const Deadline& deadline, const SharedEvent* cancel) {
  HttpStream stream(call, std::move(connection));
  if (auto head = stream.read_head(deadline, cancel); !head) return std::unexpected(head.error());
  return stream;
}

EngineError HttpStream::failure(int os_error) const { return os_failure(call_, os_error); }

// The first of several headers with the same name wins. The view points into headers_ and is good
// only as long as the stream's headers are.
std::optional<std::string_view> HttpStream::header(std::string_view name) const {
  for (const auto& [key, value] : headers_) {
    if (base::http_name_equals(key, name)) return value;
  }
  return std::nullopt;
}

// Bytes before used_ are spent, those after it are unread. read calls this only when all is spent,
// so the buffer starts afresh; read_head calls it with used_ at 0, so the head keeps growing.
// Views into buffer_ don't survive the call.
std::expected<bool, EngineError> HttpStream::fill(const Deadline& deadline, const SharedEvent* cancel) {
  if (used_ == buffer_.size()) {
    buffer_.clear();
    used_ = 0;
  } else if (used_ > kReadBlock) {
    buffer_.erase(0, used_);
    used_ = 0;
  }
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadBlock);
  const auto got = connection_.read_some(std::span(buffer_.data() + old_size, kReadBlock), deadline, cancel);
  // Drops the part of the block that was not filled, on failure all of it, so padding never passes
  // for received bytes.
  buffer_.resize(old_size + (got ? *got : 0));
  if (!got) return std::unexpected(failure(got.error()));
  return *got != 0;
}

std::expected<void, EngineError> HttpStream::read_head(const Deadline& deadline, const SharedEvent* cancel) {
  std::optional<std::size_t> end;
  while (!(end = base::find_http_head_end(buffer_))) {
    // Checked before each further read, so an endless head holds at most the cap and one block.
    if (buffer_.size() > base::kMaxHttpHeadBytes) return std::unexpected(bad_answer(kTooLarge));
    const auto more = fill(deadline, cancel);
    if (!more) return std::unexpected(more.error());
    if (!*more) {
      // Closed before a whole head: nothing at all is a dropped connection, a part is garbage.
      if (buffer_.empty()) return std::unexpected(failure(ECONNRESET));
      return std::unexpected(bad_answer(kBadHttp));
    }
  }
  const std::size_t head_size = *end + base::kHttpHeadEnd.size();
  // The end may arrive in the same block that crosses the cap: 65000 bytes, then a block with the
  // end at 70000, gets past the loop's check and is refused here.
  if (head_size > base::kMaxHttpHeadBytes) return std::unexpected(bad_answer(kTooLarge));
  const auto head = base::parse_http_response_head(std::string_view(buffer_).substr(0, head_size));
  if (!head) return std::unexpected(bad_answer(kBadHttp));
  status_ = head->status;
  // Own copies, because buffer_ is cleared and refilled while the body is read.
  for (const auto& field : head->headers) headers_.emplace_back(field.name, field.value);
  // Two levels: the outer one fails on unusable lengths, such as 3 and 4 together, and the inner
  // one is empty when no length was sent.
  const auto length = base::http_content_length(head->headers);
  const auto codings = base::http_header_tokens(head->headers, "transfer-encoding");
  // What follows the head is already body, or the first raw bytes after a 101.
  used_ = head_size;
  // The order matters: 101 also lies in the 1xx range, and statuses without a body must be settled
  // before a length is looked at, since a 304 may carry one.
  if (status_ == 101) {
    framing_ = Framing::Upgraded;
  } else if ((status_ >= 100 && status_ < 200) || status_ == 204 || status_ == 304) {
    framing_ = Framing::None;
  } else if (!length) {
    return std::unexpected(bad_answer(kBadHttp));
  } else if (!codings.empty()) {
    // A body framed two ways could be read two ways; only plain chunked is ever sent.
    if (length->has_value() || codings != std::vector<std::string>{"chunked"}) {
      return std::unexpected(bad_answer(kBadHttp));
    }
    framing_ = Framing::Chunked;
  } else if (length->has_value()) {
    framing_ = Framing::Length;
    remaining_ = **length;
  } else {
    framing_ = Framing::UntilClose;
  }
  // With these, read returns 0 without touching the connection. A further read could wait for
  // bytes that never come, or swallow raw bytes after an upgrade.
  ended_ = framing_ == Framing::None || framing_ == Framing::Upgraded || (framing_ == Framing::Length && remaining_ == 0);
  return {};
}

std::expected<std::size_t, EngineError> HttpStream::read(std::span<char> out, const Deadline& deadline,
                                                         const SharedEvent* cancel) {
  // Loops because a chunked step may use up only framing, such as "8\r\n", and give no data;
  // returning 0 then would look like the end. An empty out also gives 0.
  while (!ended_ && !out.empty()) {
    if (used_ == buffer_.size()) {
      const auto more = fill(deadline, cancel);
      if (!more) return std::unexpected(more.error());
      if (!*more) {
        // Only a body framed by the close may end this way; the others still owe bytes or the last
        // chunk.
        if (framing_ != Framing::UntilClose) return std::unexpected(bad_answer(kBadHttp));
        ended_ = true;
        return 0;
      }
    }
    std::string_view available = std::string_view(buffer_).substr(used_);
    std::string_view data;
    if (framing_ == Framing::Chunked) {
      // Cut to `out`, so no piece of data is longer than the room for it.
      const auto step = chunked_.next(available.substr(0, out.size()));
      if (!step) return std::unexpected(bad_answer(kBadHttp));
      used_ += step->consumed;
      ended_ = chunked_.finished();
      data = step->data;
    } else {
      std::size_t take = std::min(out.size(), available.size());
      if (framing_ == Framing::Length) {
        // Never goes past the announced length: with 3 left and "abcd" in the buffer, "abc" is
        // given out.
        take = static_cast<std::size_t>(std::min<std::uint64_t>(take, remaining_));
        remaining_ -= take;
        ended_ = remaining_ == 0;
      }
      data = available.substr(0, take);
      used_ += take;
    }
    if (!data.empty()) {
      std::memcpy(out.data(), data.data(), data.size());
      return data.size();
    }
  }
  return 0;
}

std::expected<std::string, EngineError> HttpStream::read_all(std::size_t cap, const Deadline& deadline,
                                                             const SharedEvent* cancel) {
  // Refuses on the announced length before reading any more of the body.
  if (framing_ == Framing::Length && remaining_ > cap) return std::unexpected(bad_answer(kTooLarge));
  std::string body;
  for (;;) {
    const std::size_t old_size = body.size();
    body.resize(old_size + kReadBlock);
    const auto got = read(std::span(body.data() + old_size, kReadBlock), deadline, cancel);
    body.resize(old_size + (got ? *got : 0));
    if (!got) return std::unexpected(got.error());
    if (*got == 0) return body;
    // A body of exactly cap bytes passes; the overshoot before refusal is at most one block.
    if (body.size() > cap) return std::unexpected(bad_answer(kTooLarge));
  }
}

// Bytes read past a line stay in line_rest_, which read and read_all don't look at, so don't
// change to them midway through a body read by lines.
std::expected<std::optional<std::string>, EngineError> HttpStream::read_line(std::size_t cap,
                                                                             const Deadline& deadline,
                                                                             const SharedEvent* cancel) {
  std::size_t scanned = 0;
  for (;;) {
    const std::size_t lf = line_rest_.find('\n', scanned);
    if (lf != std::string::npos) {
      // lf is also the line's length, so a line of exactly cap bytes passes.
      if (lf > cap) return std::unexpected(bad_answer(kTooLarge));
      std::string line = line_rest_.substr(0, lf);
      line_rest_.erase(0, lf + 1);
      return line;
    }
    // The next search starts at the new bytes, so a long line is not scanned again from its start
    // for each block.
    scanned = line_rest_.size();
    if (line_rest_.size() > cap) return std::unexpected(bad_answer(kTooLarge));
    const std::size_t old_size = line_rest_.size();
    line_rest_.resize(old_size + kReadBlock);
    const auto got = read(std::span(line_rest_.data() + old_size, kReadBlock), deadline, cancel);
    line_rest_.resize(old_size + (got ? *got : 0));
    if (!got) return std::unexpected(got.error());
    if (*got == 0) {
      if (line_rest_.empty()) return std::nullopt;
      if (line_rest_.size() > cap) return std::unexpected(bad_answer(kTooLarge));
      // Hands out the unterminated last line and leaves the rest empty, so the next call reports
      // the end.
      return std::exchange(line_rest_, {});
    }
  }
}

// Call this before reading the raw connection, or its first bytes are missed. A second call
// returns nothing.
std::string HttpStream::take_early_bytes() {
  std::string early = buffer_.substr(used_);
  buffer_.clear();
  used_ = 0;
  return early;
}

}  // namespace vexa::containers
