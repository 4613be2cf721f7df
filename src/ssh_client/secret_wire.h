// SSH wire fields (uint32, string) over key material: a reader over a blob and a writer whose
// bytes are zero-filled when dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/secret_buffer.h"

namespace vexa::ssh_client {

// Bytes that are zero-filled when dropped (decrypted key material).
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.wipe(); }
  SecretBytes& operator=(SecretBytes&& other) noexcept {
    wipe();
    bytes_ = std::move(other.bytes_);
    other.wipe();
    return *this;
  }
  ~SecretBytes() { wipe(); }
  void wipe() { base::wipe_secret_text(bytes_); }
  std::string& get() { return bytes_; }
  const std::string& get() const { return bytes_; }

 private:
  std::string bytes_;
};

class WireReader {
 public:
  explicit WireReader(std::string_view data) : data_(data) {}
  std::optional<std::uint32_t> u32() {
    if (data_.size() < 4) return std::nullopt;
    const auto b = [&](std::size_t i) {
      return static_cast<std::uint32_t>(std::uint8_t(data_[i]));
    };
    const std::uint32_t value = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    data_.remove_prefix(4);
    return value;
  }
  std::optional<std::string_view> string() {
    const std::string_view before = data_;
    const auto length = u32();
    if (!length || data_.size() < *length) {
      data_ = before;
      return std::nullopt;
    }
    const std::string_view out = data_.substr(0, *length);
    data_.remove_prefix(*length);
    return out;
  }
  // Takes the exact bytes when they come next.
  bool literal(std::string_view bytes) {
    if (!data_.starts_with(bytes)) return false;
    data_.remove_prefix(bytes.size());
    return true;
  }

 private:
  std::string_view data_;
};

class WireWriter {
 public:
  // Room for the largest key up front: growing would leave copies of key material behind.
  WireWriter() { out_.get().reserve(16 * 1024); }
  void u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out_.get() += static_cast<char>((v >> shift) & 0xFF);
  }
  void string(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    out_.get().append(s);
  }
  void raw(std::string_view s) { out_.get().append(s); }
  SecretBytes& bytes() { return out_; }

 private:
  SecretBytes out_;
};

}  // namespace vexa::ssh_client
