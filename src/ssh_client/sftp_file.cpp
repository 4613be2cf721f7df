// Pipelined sequential reads and writes of a remote file.
//
// A piece's reply wait starts when it was sent or when the piece before it was answered,
// whichever is later: the server answers in order, so a piece deep in the window is not late
// merely because the ones before it are still on their way.
#include "ssh_client/sftp_file.h"

#include <algorithm>
#include <limits>

namespace vexa::ssh_client::sftp {

namespace {

using Clock = std::chrono::steady_clock;

std::size_t window_for(std::uint32_t piece_length, std::size_t in_flight) {
  if (piece_length == 0) return 1;
  return std::clamp<std::size_t>(in_flight / piece_length, 1, kMaxInFlightRequests);
}

SftpError no_room() { return SftpError::limit("the server's limits leave no room for file data"); }

}  // namespace

// FileReader

FileReader::FileReader(RemoteHandle handle, std::optional<std::uint64_t> size_hint, std::size_t in_flight)
    : client_(handle.client()),
      bodies_(client_->body_pool()),
      handle_(std::move(handle)),
      size_hint_(size_hint.value_or(std::numeric_limits<std::uint64_t>::max())),
      piece_length_(static_cast<std::uint32_t>(std::min<std::size_t>(client_->read_length(), in_flight))),
      window_(window_for(piece_length_, in_flight)) {}

Result<void> FileReader::ask(std::uint64_t offset, std::uint32_t length, bool at_front) {
  auto request = client_->begin(PacketType::Read);
  request.writer.string(handle_.bytes()).u64(offset).u32(length);
  auto ticket = client_->send(std::move(request));
  if (!ticket) return std::unexpected(ticket.error());
  Piece piece{std::move(*ticket), offset, length};
  if (at_front) {
    pieces_.push_front(std::move(piece));
  } else {
    pieces_.push_back(std::move(piece));
  }
  return {};
}

Result<void> FileReader::top_up() {
  // Past the size we were told the file is longer than that: read on with the whole window.
  if (pieces_.empty() && next_offset_ > size_hint_) size_hint_ = std::numeric_limits<std::uint64_t>::max();
  while (pieces_.size() < window_ && next_offset_ <= size_hint_) {
    if (auto asked = ask(next_offset_, piece_length_, false); !asked) return asked;
    next_offset_ += piece_length_;
  }
  return {};
}

asio::awaitable<Result<FileBytes>> FileReader::next() {
  for (;;) {
    if (at_end_) co_return FileBytes();
    if (piece_length_ == 0) co_return std::unexpected(no_room());
    if (auto topped = top_up(); !topped) co_return std::unexpected(topped.error());
    Piece piece = std::move(pieces_.front());
    pieces_.pop_front();
    const auto deadline = std::max(piece.ticket.sent(), last_answer_) + client_->reply_wait();
    auto reply = co_await client_->wait(piece.ticket, deadline);
    last_answer_ = Clock::now();
    if (!reply) co_return std::unexpected(reply.error());
    if (reply->type == PacketType::Status) {
      auto error = Client::error_of(*reply);
      if (!error.is_status(status::kEof)) co_return std::unexpected(std::move(error));
      // Pieces further on can only say the same; their answers are thrown away.
      at_end_ = true;
      pieces_.clear();
      continue;
    }
    if (reply->type != PacketType::Data) co_return std::unexpected(SftpError::unexpected_packet());
    auto reader = reply->reader();
    const auto data = reader.bytes();
    if (!data || data->empty() || data->size() > piece.length) {
      co_return std::unexpected(SftpError::unexpected_packet());
    }
    if (data->size() < piece.length) {
      // A short answer: the rest of this piece comes before the pieces already asked for.
      const auto got = static_cast<std::uint32_t>(data->size());
      if (auto asked = ask(piece.offset + got, piece.length - got, true); !asked) {
        co_return std::unexpected(asked.error());
      }
    }
    const auto offset = static_cast<std::size_t>(data->data() - reply->body.data());
    co_return FileBytes(std::move(reply->body), offset, data->size(), bodies_.pool());
  }
}

// FileWriter

FileWriter::FileWriter(RemoteHandle handle)
    : client_(handle.client()),
      handle_(std::move(handle)),
      piece_length_(client_->write_length(handle_.bytes().size())) {}

asio::awaitable<Result<void>> FileWriter::take_front() {
  Piece piece = std::move(pieces_.front());
  pieces_.pop_front();
  in_flight_ -= piece.length;
  const auto deadline = std::max(piece.ticket.sent(), last_answer_) + client_->reply_wait();
  auto reply = co_await client_->wait(piece.ticket, deadline);
  last_answer_ = Clock::now();
  Result<void> outcome = reply ? Client::expect_ok(*reply) : std::unexpected(reply.error());
  if (!outcome) error_ = outcome.error();
  co_return outcome;
}

asio::awaitable<Result<void>> FileWriter::write(std::span<const std::uint8_t> bytes) {
  if (error_) co_return std::unexpected(*error_);
  if (!bytes.empty() && piece_length_ == 0) co_return std::unexpected(no_room());
  while (!bytes.empty()) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), piece_length_);
    // The window counts bytes, so callers' small writes keep as much in flight as full pieces.
    while (!pieces_.empty() && (pieces_.size() >= kMaxInFlightRequests || in_flight_ + n > kWriteInFlightBytes)) {
      if (auto taken = co_await take_front(); !taken) co_return taken;
    }
    auto request = client_->begin(PacketType::Write);
    request.writer.string(handle_.bytes()).u64(offset_).bytes(bytes.first(n));
    auto ticket = client_->send(std::move(request));
    if (!ticket) {
      error_ = ticket.error();
      co_return std::unexpected(ticket.error());
    }
    pieces_.push_back(Piece{std::move(*ticket), n});
    in_flight_ += n;
    offset_ += n;
    bytes = bytes.subspan(n);
  }
  co_return Result<void>{};
}

asio::awaitable<Result<void>> FileWriter::close() {
  while (!pieces_.empty() && !error_) co_await take_front();
  pieces_.clear();
  if (error_) {
    handle_ = RemoteHandle();
    co_return std::unexpected(*error_);
  }
  co_return co_await client_->close(std::move(handle_));
}

}  // namespace vexa::ssh_client::sftp
