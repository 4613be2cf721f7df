// A channel of one connection as the byte stream of another: the forwarded channel through
// which the next hop of a jump chain is reached.
#pragma once

#include <cstdint>
#include <memory>

#include "ssh_client/byte_stream.h"
#include "ssh_client/libssh_handles.h"
#include "ssh_client/session_io.h"

namespace vexa::ssh_client {

// The stream keeps the carrying session alive as long as the channel exists. With a `window`
// above libssh's own (1.28 MB), the reads keep the server allowed that many bytes ahead of them.
[[nodiscard]] std::unique_ptr<ByteStream> make_channel_stream(std::shared_ptr<SessionIo> carrier,
                                                              OwnedChannel channel,
                                                              std::uint32_t window = 0);

}  // namespace vexa::ssh_client
