/*
 * Turns a local file into preview pixels plus a hash of its path. The name and recorded size are
 * checked before the file is opened, then a bounded read checks the actual size, and only then
 * does the caller's decoder run. Any failure gives no preview and no reason. The hash works on
 * path components, so different spellings of one path can share a key.
 */
#include "app/pages/image_file_preview.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <memory>
#include <vector>

#include "base/unique_fd.h"

namespace vexa::app {

namespace {

// Only the text after the last dot counts, with ASCII letters lowered: "Photo.PNG" passes, while
// "png" without a dot does not.
bool previewable_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  static constexpr std::array<std::string_view, 6> kKnown{"png", "jpg", "jpeg", "gif", "bmp", "webp"};
  return std::find(kKnown.begin(), kKnown.end(), extension) != kKnown.end();
}

// At most limit + 1 bytes, so a file grown past its recorded size is still told apart.
std::optional<std::vector<std::uint8_t>> read_bounded(const std::string& path, std::uint64_t limit) {
  const base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65'536> chunk{};
  // The loop still runs at exactly the limit and then asks for one byte more. With 32 MiB, 512
  // full chunks reach the limit and a last read of one byte tells whether the file goes on.
  while (bytes.size() <= limit) {
    const std::size_t want = std::min<std::uint64_t>(chunk.size(), limit + 1 - bytes.size());
    const ssize_t got = ::read(fd.get(), chunk.data(), want);
    // A signal that interrupts the read is no failure, so the read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  return bytes;
}

// Bytes collect in an eight-byte word that is mixed in when full, so the result does not depend on
// how the input is split between write calls.
class SipHash13 {
 public:
  void write(std::string_view bytes) {
    for (const char c : bytes) {
      // The first byte goes lowest: the tenth byte, with length_ at 9, is shifted by 8 bits.
      tail_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << (8 * (length_ % 8));
      if (++length_ % 8 == 0) {
        compress(tail_);
        tail_ = 0;
      }
    }
  }
  std::uint64_t finish() {
    // At most seven bytes are left over, so the top byte of the last word is free for the length
    // modulo 256.
    compress(tail_ | (static_cast<std::uint64_t>(length_ & 0xff) << 56));
    v2_ ^= 0xff;
    for (int i = 0; i < 3; ++i) round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
  void round() {
    v0_ += v1_;
    v1_ = rotl(v1_, 13) ^ v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17) ^ v2_;
    v2_ = rotl(v2_, 32);
  }
  void compress(std::uint64_t m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
  }

  // The keys are zero: the constants alone.
  std::uint64_t v0_ = 0x736f6d6570736575ULL;
  std::uint64_t v1_ = 0x646f72616e646f6dULL;
  std::uint64_t v2_ = 0x6c7967656e657261ULL;
  std::uint64_t v3_ = 0x7465646279746573ULL;
  std::uint64_t tail_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

// "/a/./b" feeds "/", then "a" and "b", each followed by a NUL. The leading slash keeps absolute
// and relative paths apart; ".." is hashed like any other name, not resolved.
std::uint64_t preview_path_hash(std::string_view path) {
  SipHash13 hash;
  if (path.starts_with('/')) hash.write("/");
  std::size_t start = 0;
  while (start <= path.size()) {
    // Without another slash the end is the path's size, so start then passes the size and the loop
    // stops.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") {
      hash.write(component);
      hash.write(std::string_view("\0", 1));  // components never hold NUL: the separator is unambiguous
    }
    start = end + 1;
  }
  return hash.finish();
}

std::optional<LoadedPreview> load_image_file(const transport::LocalItem& item, const PictureDecoder& decode) {
  if (!previewable_name(item.name) || item.size > kPreviewFileLimit) return std::nullopt;
  // The recorded size may be old: the read itself stops past the limit.
  auto bytes = read_bounded(item.path, kPreviewFileLimit);
  // A file that grew past the limit arrives one byte too long and is refused here, so the decoder
  // never sees cut-off data.
  if (!bytes || bytes->size() > kPreviewFileLimit) return std::nullopt;
  auto decoded = decode(*bytes, kPreviewSide);
  if (!decoded) return std::nullopt;
  return LoadedPreview{std::make_shared<const terminal::RgbaImage>(std::move(*decoded)), preview_path_hash(item.path)};
}

}  // namespace vexa::app
