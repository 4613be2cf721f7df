// Page request tokens: what a page keeps for the background work it started, so that a result
// of a request it has since renewed, or that outlived its page, changes nothing. Every request
// gets a number unique for the run of the program, which its result carries back, and a
// CancelToken the worker can watch; renewing a holder cancels the request it held, and dropping
// a holder (closing its page) cancels it too.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "ssh_client/cancel_token.h"

namespace vexa::app {

// The next request number; the first of a run is 2^48.
[[nodiscard]] std::uint64_t next_request_number();

// A request together with its number and token; cancels its token when dropped unless it was
// answered (take) first.
class RequestHolder {
 public:
  RequestHolder() = default;
  RequestHolder(const RequestHolder&) = delete;
  RequestHolder& operator=(const RequestHolder&) = delete;
  RequestHolder(RequestHolder&& other) noexcept { *this = std::move(other); }
  RequestHolder& operator=(RequestHolder&& other) noexcept;
  ~RequestHolder() { cancel(); }

  // Cancels the held request, then holds a new one: its number and a second reference to its
  // token, for the worker.
  std::pair<std::uint64_t, ssh_client::CancelToken> renew();
  // Whether the result of that request is the one awaited; taking it empties the holder
  // without cancelling.
  [[nodiscard]] bool awaits(std::uint64_t request) const { return token_ && number_ == request; }
  bool take(std::uint64_t request);
  [[nodiscard]] bool empty() const { return !token_.has_value(); }
  // The held request's number; meaningful only while not empty.
  [[nodiscard]] std::uint64_t number() const { return number_; }

 private:
  void cancel();

  std::optional<ssh_client::CancelToken> token_;
  std::uint64_t number_ = 0;
};

// A holder that tells its requests apart by a kind (a page with two sorts of work in one slot,
// such as details and usage); 255 is empty.
struct RequestSlot {
  RequestHolder request;
  std::uint8_t kind = 255;

  std::pair<std::uint64_t, ssh_client::CancelToken> renew(std::uint8_t new_kind) {
    kind = new_kind;
    return request.renew();
  }
  // The kind of the awaited request the result answers, taking it; none for a stale result.
  std::optional<std::uint8_t> take(std::uint64_t number) {
    if (!request.take(number)) return std::nullopt;
    return std::exchange(kind, 255);
  }
};

// A holder with a description of the request for the page.
template <class Payload>
struct PendingRequest {
  RequestHolder request;
  std::optional<Payload> payload;

  std::pair<std::uint64_t, ssh_client::CancelToken> replace(Payload next) {
    payload = std::move(next);
    return request.renew();
  }
  // The payload of the awaited request the result answers, taking it; none for a stale result.
  std::optional<Payload> take(std::uint64_t number) {
    if (!request.take(number)) return std::nullopt;
    return std::exchange(payload, std::nullopt);
  }
};

}  // namespace vexa::app
