// Reads and writes of a forwarded channel, waiting on the carrying session's changes.
#include "ssh_client/channel_stream.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace vexa::ssh_client {

namespace {

class ChannelStream : public ByteStream {
 public:
  ChannelStream(std::shared_ptr<SessionIo> carrier, OwnedChannel channel, std::uint32_t window)
      : carrier_(std::move(carrier)), channel_(std::move(channel)), window_(window) {}
  ~ChannelStream() override { close(); }

  asio::awaitable<std::expected<std::size_t, base::IoError>> read_some(std::span<std::uint8_t> buffer) override {
    for (;;) {
      if (taken_ < held_size_) {
        const std::size_t n = std::min(buffer.size(), held_size_ - taken_);
        std::copy_n(held_.get() + taken_, n, buffer.begin());
        taken_ += n;
        co_return n;
      }
      if (!channel_) co_return 0;
      const std::uint64_t seen = carrier_->changed().generation();
      auto took = take_all_held(buffer, Spill::Hold);
      if (!took) co_return std::unexpected(took.error());
      if (*took > 0) co_return *took + take_more(buffer.subspan(*took));
      if (taken_ < held_size_) continue;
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
  // Where take_all_held puts what libssh holds when it does not fit in `out`.
  enum class Spill {
    Hold,   // into `held_`: 0 is returned, as when libssh holds nothing
    Leave,  // nowhere: it stays in libssh and kNoRoom is returned
  };
  static constexpr std::size_t kNoRoom = std::numeric_limits<std::size_t>::max();

  // After the first bytes of a read, what else has arrived, taken without a wait while it fits:
  // one wake then moves several packets of a bulk transfer, and the reader writes them on in
  // fewer, larger pieces. A failure is left for the next read to report.
  std::size_t take_more(std::span<std::uint8_t> out) {
    std::size_t moved = 0;
    while (moved < out.size() && carrier_->input_pending()) {
      auto took = take_all_held(out.subspan(moved), Spill::Leave);
      if (!took || *took == kNoRoom) break;
      // Past the channel's end of data libssh reads nothing more for it: what waits is others'.
      if (*took == 0 && libssh().ssh_channel_is_eof(channel_.get())) break;
      moved += *took;
    }
    return moved;
  }

  // Moves everything libssh holds for the channel out of it: straight into `out` when it all
  // fits (the count is returned), else as `spill` says.
  //
  // libssh opens the channel's window to 1.28 MB again after each read that leaves it under
  // 640 kB, however much it still holds unread: with reads smaller than what arrives between
  // them, the server may fill libssh's buffer without bound. Past 256 MiB libssh drops the
  // buffer, and the next read of the channel dereferences the null buffer. Taking all it holds
  // at each read keeps the server within one window.
  std::expected<std::size_t, base::IoError> take_all_held(std::span<std::uint8_t> out, Spill spill) {
    const int held = libssh().ssh_channel_poll(channel_.get(), 0);
    if (held == SSH_ERROR) return std::unexpected(failure());
    if (held <= 0) {  // nothing yet, or SSH_EOF
      // As a read would: nothing held on a failed session is the session's failure.
      if ((libssh().ssh_get_status(carrier_->session()) & SSH_CLOSED_ERROR) != 0)
        return std::unexpected(failure());
      return 0;
    }
    const auto count = static_cast<std::size_t>(held);
    const bool direct = count <= out.size();
    if (!direct && spill == Spill::Leave) return kNoRoom;
    if (!direct && held_capacity_ < count) {
      held_ = std::make_unique_for_overwrite<std::uint8_t[]>(count);
      held_capacity_ = count;
    }
    std::uint8_t* into = direct ? out.data() : held_.get();
    // A read that asks for more than libssh holds and the window allows opens the window to the
    // difference; it still copies only what is held, which is all of it (nothing is processed
    // while something is held). Asked once half the window was taken: one adjust per half.
    const bool grow = window_ > 0 && taken_since_growth_ >= window_ / 2;
    const std::uint32_t asked = static_cast<std::uint32_t>(count) + (grow ? window_ : 0);
    const int got = libssh().ssh_channel_read_timeout(channel_.get(), into, asked, 0, 0);
    if (got == SSH_ERROR) return std::unexpected(failure());
    const auto taken = static_cast<std::size_t>(std::max(got, 0));
    taken_since_growth_ = grow ? 0 : taken_since_growth_ + taken;
    if (grow) carrier_->flush_outbound();
    if (direct) return taken;
    held_size_ = taken;
    taken_ = 0;
    return 0;
  }

  base::IoError failure() const {
    return base::IoError::custom(std::errc::connection_aborted, libssh_error(carrier_->session()));
  }

  std::shared_ptr<SessionIo> carrier_;
  OwnedChannel channel_;
  // Read from libssh, not yet handed out: bytes taken_ to held_size_.
  std::unique_ptr<std::uint8_t[]> held_;
  std::size_t held_capacity_ = 0;
  std::size_t held_size_ = 0;
  std::size_t taken_ = 0;
  std::uint32_t window_ = 0;
  // Bytes read since the window was last opened to `window_`; the first read opens it.
  std::size_t taken_since_growth_ = std::numeric_limits<std::uint32_t>::max();
};

}  // namespace

std::unique_ptr<ByteStream> make_channel_stream(std::shared_ptr<SessionIo> carrier,
                                                OwnedChannel channel, std::uint32_t window) {
  return std::make_unique<ChannelStream>(std::move(carrier), std::move(channel), window);
}

}  // namespace vexa::ssh_client
