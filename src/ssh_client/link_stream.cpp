// The lost signal of an SFTP channel, set from its stream's reads and writes.
#include "ssh_client/link_stream.h"

namespace vexa::ssh_client {

namespace {

class LinkStream : public ByteStream {
 public:
  LinkStream(std::unique_ptr<ByteStream> channel, CancelToken lost)
      : channel_(std::move(channel)), lost_(std::move(lost)) {}

  asio::awaitable<std::expected<std::size_t, base::IoError>> read_some(std::span<std::uint8_t> buffer) override {
    auto got = co_await channel_->read_some(buffer);
    // Nothing read into a buffer with room is the end of the stream; an empty buffer is not.
    if (!got || (*got == 0 && !buffer.empty())) lost_.cancel();
    co_return got;
  }

  asio::awaitable<std::expected<void, base::IoError>> write_all(std::span<const std::uint8_t> bytes) override {
    auto written = co_await channel_->write_all(bytes);
    if (!written) lost_.cancel();
    co_return written;
  }

  void shutdown_write() override { channel_->shutdown_write(); }
  void close() override { channel_->close(); }

 private:
  std::unique_ptr<ByteStream> channel_;
  CancelToken lost_;
};

}  // namespace

std::unique_ptr<ByteStream> make_link_stream(std::unique_ptr<ByteStream> channel, CancelToken lost) {
  return std::make_unique<LinkStream>(std::move(channel), std::move(lost));
}

}  // namespace vexa::ssh_client
