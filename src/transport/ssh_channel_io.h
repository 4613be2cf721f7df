// The two directions of a terminal session's channel: the I/O loop carries the user's bytes, size
// changes and stop request to the server; the reader queues what the server sends for the
// terminal and remembers how the remote program ended.
#pragma once

#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "session/channel.h"
#include "session/transport_session.h"
#include "ssh_client/session_io.h"
#include "ssh_client/ssh_error.h"

namespace vexa::transport {

enum class IoLoopEnd : std::uint8_t { Stopped = 0, InputClosed = 1, ResizeClosed = 2 };

// Fixed order on every turn: stop, then input, then size. Queued input is written as one buffer
// in order; an empty chunk asks for end-of-file after the bytes before it. A write that waits for
// the server's window still gives way to a stop. A failed write or request ends the loop with the
// library's error.
asio::awaitable<std::expected<IoLoopEnd, ssh_client::SshError>> channel_io_loop(
    ssh_client::SessionIo& io, ssh_client::OwnedChannel& channel, session::QueueReceiver<session::Bytes>& input,
    session::WatchReceiver<session::TerminalSize>& resize, session::OneshotReceiver<session::Unit>& stop);

enum class ReaderEnd : std::uint8_t { ChannelEnded = 0, OutputClosed = 3 };

struct ChannelReadOutcome {
  std::optional<std::uint32_t> exit_status;
  bool exit_signal = false;
  ReaderEnd end = ReaderEnd::ChannelEnded;
};

// Queues standard output and standard error chunks in order (waiting while the queue is full)
// and calls `notify` after each; ends when the channel closes or its stream ends, or when the
// queue's receiver is gone.
asio::awaitable<ChannelReadOutcome> shell_output_reader(std::shared_ptr<ssh_client::SessionIo> io,
                                                        std::shared_ptr<ssh_client::OwnedChannel> channel,
                                                        session::QueueSender<session::OutputChunk> output,
                                                        std::function<void()> notify);

}  // namespace vexa::transport
