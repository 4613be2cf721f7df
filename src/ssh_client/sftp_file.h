// Sequential reads and writes of one open remote file with several requests in flight: the
// reader asks for the pieces ahead of the position it hands out, the writer sends pieces
// without waiting for each answer. Both keep at most `kInFlightBytes` outstanding, and hand out
// or write the bytes strictly in file order. The reader hands out each answer's data in the
// buffer it arrived in.
#pragma once

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ssh_client/sftp_body_pool.h"
#include "ssh_client/sftp_client.h"

namespace vexa::ssh_client::sftp {

inline constexpr std::size_t kInFlightBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxInFlightRequests = 64;
// Writes stay within what a server takes on one channel before it adjusts the window (OpenSSH
// opens 2 MiB); more only waits inside the SSH layer.
inline constexpr std::size_t kWriteInFlightBytes = 1536 * 1024;

// Bytes of the file as one answer carried them, kept in that answer's own buffer, which goes
// back to its pool when they go.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(PacketBody body, std::size_t offset, std::size_t size, std::shared_ptr<BodyPool> pool = {})
      : body_(std::move(body)), offset_(offset), size_(size), pool_(std::move(pool)) {}
  FileBytes(FileBytes&&) noexcept = default;
  FileBytes& operator=(FileBytes&& other) noexcept {
    if (this != &other) {
      give_back();
      body_ = std::move(other.body_);
      offset_ = other.offset_;
      size_ = std::exchange(other.size_, 0);
      pool_ = std::move(other.pool_);
    }
    return *this;
  }
  ~FileBytes() { give_back(); }

  [[nodiscard]] const std::uint8_t* data() const { return body_.data() + offset_; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] const std::uint8_t* begin() const { return data(); }
  [[nodiscard]] const std::uint8_t* end() const { return data() + size_; }

 private:
  PacketBody body_;
  std::size_t offset_ = 0;
  std::size_t size_ = 0;
  std::shared_ptr<BodyPool> pool_;

  void give_back() {
    if (pool_) pool_->give_back(std::move(body_));
  }
};

class FileReader {
 public:
  // `size_hint`, when known, keeps the reader from asking far past the end of a small file;
  // `in_flight` bounds the bytes asked for ahead of what was handed out.
  FileReader(RemoteHandle handle, std::optional<std::uint64_t> size_hint,
             std::size_t in_flight = kInFlightBytes);
  FileReader(FileReader&&) noexcept = default;
  FileReader& operator=(FileReader&&) noexcept = default;

  // The bytes at the next position, as one answer carried them; none at the end of the file.
  asio::awaitable<Result<FileBytes>> next();

 private:
  struct Piece {
    Ticket ticket;
    std::uint64_t offset;
    std::uint32_t length;
  };
  Result<void> ask(std::uint64_t offset, std::uint32_t length, bool at_front);
  Result<void> top_up();

  std::shared_ptr<Client> client_;
  BodyPool::Lease bodies_;
  RemoteHandle handle_;
  std::uint64_t size_hint_;
  std::uint32_t piece_length_;
  std::size_t window_;
  std::deque<Piece> pieces_;
  std::uint64_t next_offset_ = 0;
  bool at_end_ = false;
  std::chrono::steady_clock::time_point last_answer_{};
};

class FileWriter {
 public:
  explicit FileWriter(RemoteHandle handle);
  FileWriter(FileWriter&&) noexcept = default;
  FileWriter& operator=(FileWriter&&) noexcept = default;

  // Sends the bytes at the next position; waits only while the window is full. A refused
  // piece is reported by the next call.
  asio::awaitable<Result<void>> write(std::span<const std::uint8_t> bytes);
  // Waits for every outstanding answer, then closes the handle and waits for that answer.
  asio::awaitable<Result<void>> close();

 private:
  struct Piece {
    Ticket ticket;
    std::size_t length;
  };
  asio::awaitable<Result<void>> take_front();

  std::shared_ptr<Client> client_;
  RemoteHandle handle_;
  std::uint32_t piece_length_;
  std::size_t in_flight_ = 0;  // bytes sent and not yet answered
  std::deque<Piece> pieces_;
  std::uint64_t offset_ = 0;
  std::optional<SftpError> error_;
  std::chrono::steady_clock::time_point last_answer_{};
};

}  // namespace vexa::ssh_client::sftp
