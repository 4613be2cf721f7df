// Reads and writes of a forwarded channel, waiting on the carrying session's changes.
#include "ssh_client/channel_stream.h"

#include <algorithm>

namespace vexa::ssh_client {

namespace {

class ChannelStream : public ByteStream {
 public:
  ChannelStream(std::shared_ptr<SessionIo> carrier, OwnedChannel channel)
      : carrier_(std::move(carrier)), channel_(std::move(channel)) {}
  ~ChannelStream() override { close(); }

  asio::awaitable<std::expected<std::size_t, base::IoError>> read_some(std::span<std::uint8_t> buffer) override {
    for (;;) {
      if (!channel_) co_return 0;
      const std::uint64_t seen = carrier_->changed().generation();
      const int got = libssh().ssh_channel_read_nonblocking(channel_.get(), buffer.data(),
                                                   static_cast<std::uint32_t>(buffer.size()), 0);
      if (got > 0) co_return static_cast<std::size_t>(got);
      if (got == SSH_ERROR) co_return std::unexpected(failure());
      if (libssh().ssh_channel_is_eof(channel_.get()) || libssh().ssh_channel_is_closed(channel_.get())) co_return 0;
      if (carrier_->input_pending()) continue;
      co_await carrier_->changed().wait(seen);
    }
  }

  asio::awaitable<std::expected<void, base::IoError>> write_all(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      if (!channel_) co_return std::unexpected(base::IoError::custom(std::errc::not_connected, "channel closed"));
      const std::uint64_t seen = carrier_->changed().generation();
      if (!carrier_->outbound_has_room()) {
        co_await carrier_->changed().wait(seen);
        continue;
      }
      const std::size_t n = std::min(bytes.size(), kChannelWriteChunk);
      const int written = libssh().ssh_channel_write(channel_.get(), bytes.data(), static_cast<std::uint32_t>(n));
      if (written == SSH_ERROR) co_return std::unexpected(failure());
      if (written > 0) {
        carrier_->flush_outbound();
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        continue;
      }
      // The remote window is full: wait until the peer adjusts it.
      if (carrier_->input_pending()) continue;
      co_await carrier_->changed().wait(seen);
    }
    co_return std::expected<void, base::IoError>{};
  }

  void shutdown_write() override {
    if (channel_ && libssh().ssh_channel_is_open(channel_.get())) libssh().ssh_channel_send_eof(channel_.get());
  }

  void close() override {
    if (!channel_) return;
    if (libssh().ssh_channel_is_open(channel_.get())) libssh().ssh_channel_close(channel_.get());
    channel_.reset();
  }

 private:
  base::IoError failure() const {
    return base::IoError::custom(std::errc::connection_aborted, libssh_error(carrier_->session()));
  }

  std::shared_ptr<SessionIo> carrier_;
  OwnedChannel channel_;
};

}  // namespace

std::unique_ptr<ByteStream> make_channel_stream(std::shared_ptr<SessionIo> carrier, OwnedChannel channel) {
  return std::make_unique<ChannelStream>(std::move(carrier), std::move(channel));
}

}  // namespace vexa::ssh_client
