// The coroutine side of CancelToken, apart from the token so that records holding one do not
// parse the runtime.
#pragma once

#include <asio/awaitable.hpp>

#include "ssh_client/cancel_token.h"

namespace vexa::ssh_client {

// Completes once the token is cancelled (at once when it already is).
[[nodiscard]] asio::awaitable<void> cancelled(CancelToken token);

}  // namespace vexa::ssh_client
