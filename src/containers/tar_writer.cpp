#include "containers/tar_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace vexa::containers {

namespace {

constexpr std::size_t kBlock = 512;
using Header = std::array<char, kBlock>;

// The ustar fields: offset and width.
struct Field {
  std::size_t at, width;
};
constexpr Field kName{0, 100}, kMode{100, 8}, kUid{108, 8}, kGid{116, 8}, kSize{124, 12},
    kMtime{136, 12}, kChecksum{148, 8}, kType{156, 1}, kLinkName{157, 100}, kMagic{257, 6},
    kVersion{263, 2}, kDevMajor{329, 8}, kDevMinor{337, 8};

// The largest number an octal field holds: its width less the closing NUL, in digits.
constexpr std::uint64_t octal_limit(Field f) { return (std::uint64_t{1} << (3 * (f.width - 1))) - 1; }

void put_text(Header& h, Field f, std::string_view text) {
  // An empty view may have no data at all, which memcpy must not be given.
  if (!text.empty()) std::memcpy(h.data() + f.at, text.data(), std::min(text.size(), f.width));
}

void put_octal(Header& h, Field f, std::uint64_t value) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%0*llo", static_cast<int>(f.width - 1),
                static_cast<unsigned long long>(value));
  std::memcpy(h.data() + f.at, digits, f.width - 1);
}

Header header(std::string_view name, char type, std::uint32_t mode, std::uint64_t size,
              std::uint64_t mtime, std::string_view link) {
  Header h{};
  put_text(h, kName, name);
  put_octal(h, kMode, mode & 07777);
  put_octal(h, kUid, 0);
  put_octal(h, kGid, 0);
  put_octal(h, kSize, size);
  put_octal(h, kMtime, mtime);
  h[kType.at] = type;
  put_text(h, kLinkName, link);
  put_text(h, kMagic, std::string_view("ustar", 6));
  put_text(h, kVersion, "00");
  put_octal(h, kDevMajor, 0);
  put_octal(h, kDevMinor, 0);
  // The sum of the bytes with the checksum field taken as spaces.
  std::memset(h.data() + kChecksum.at, ' ', kChecksum.width);
  unsigned sum = 0;
  for (const char c : h) sum += static_cast<unsigned char>(c);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06o", sum);
  std::memcpy(h.data() + kChecksum.at, digits, 7);  // six digits and a NUL, the space stays
  return h;
}

// "LEN key=value\n", where LEN counts the whole record, its own digits too.
void add_record(std::string& records, std::string_view key, std::string_view value) {
  const std::size_t body = key.size() + value.size() + 3;  // the space, '=' and newline
  std::size_t length = body + 1;
  while (std::to_string(length).size() + body != length) length = std::to_string(length).size() + body;
  records += std::to_string(length);
  records += ' ';
  records += key;
  records += '=';
  records += value;
  records += '\n';
}

std::uint64_t padding_for(std::uint64_t size) { return (kBlock - size % kBlock) % kBlock; }

}  // namespace

bool TarWriter::put(std::string_view bytes) {
  if (stopped_) return false;
  if (!bytes.empty() && !sink_(bytes)) stopped_ = true;
  return !stopped_;
}

bool TarWriter::zeros(std::uint64_t count) {
  static constexpr std::array<char, kBlock> kZeros{};
  for (; count > 0; count -= std::min<std::uint64_t>(count, kBlock)) {
    if (!put(std::string_view(kZeros.data(), std::min<std::uint64_t>(count, kBlock)))) return false;
  }
  return !stopped_;
}

bool TarWriter::begin_entry(const TarEntry& entry) {
  const std::uint64_t size = entry.kind == TarEntry::Kind::File ? entry.size : 0;
  const bool mtime_fits = entry.mtime >= 0 && static_cast<std::uint64_t>(entry.mtime) <= octal_limit(kMtime);
  std::string records;
  if (entry.path.size() > kName.width) add_record(records, "path", entry.path);
  if (entry.link.size() > kLinkName.width) add_record(records, "linkpath", entry.link);
  if (size > octal_limit(kSize)) add_record(records, "size", std::to_string(size));
  if (!mtime_fits) add_record(records, "mtime", std::to_string(entry.mtime));
  if (!records.empty()) {
    // The extended header's own name only has to be unique enough for readers that ignore it.
    const std::string name = "PaxHeader/" + entry.path.substr(0, kName.width - 10);
    const Header extended = header(name, 'x', 0644, records.size(), mtime_fits ? entry.mtime : 0, {});
    if (!put(std::string_view(extended.data(), extended.size())) || !put(records) ||
        !zeros(padding_for(records.size()))) {
      return false;
    }
  }
  const Header h = header(entry.path, static_cast<char>(entry.kind), entry.mode,
                          size > octal_limit(kSize) ? 0 : size, mtime_fits ? entry.mtime : 0, entry.link);
  left_ = size;
  padding_ = padding_for(size);
  return put(std::string_view(h.data(), h.size()));
}

bool TarWriter::data(std::string_view bytes) {
  const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), left_));
  left_ -= taken;
  return put(bytes.substr(0, taken));
}

bool TarWriter::end_entry() {
  const std::uint64_t rest = left_ + padding_;
  left_ = padding_ = 0;
  return zeros(rest);
}

bool TarWriter::finish() { return zeros(2 * kBlock); }

}  // namespace vexa::containers
