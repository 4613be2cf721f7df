// TarWriter: a tar stream in the POSIX pax interchange format, written piece by piece to a
// sink. Each entry is a ustar header; a path, link target, size or time that does not fit one
// goes in an extended header before it, as pax readers (and every container engine) expect.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vexa::containers {

// Takes the next piece of the tar; false stops the writing (the connection failed).
using TarSink = std::function<bool(std::string_view piece)>;

struct TarEntry {
  enum class Kind : char { File = '0', Link = '2', Folder = '5' };
  std::string path;  // relative, '/'-separated; a folder's gets its trailing '/' here
  Kind kind = Kind::File;
  std::uint32_t mode = 0644;  // the permission bits
  std::uint64_t size = 0;     // a file's bytes; none for the others
  std::int64_t mtime = 0;     // seconds since the epoch
  std::string link;           // a link's target
};

class TarWriter {
 public:
  explicit TarWriter(const TarSink& sink) : sink_(sink) {}

  // Each call is false once the sink has stopped; nothing more is written then.
  // An entry's header; a file's bytes follow through `data`, then `end_entry`.
  bool begin_entry(const TarEntry& entry);
  // Bytes beyond the entry's size are dropped: a file that grew keeps the size in its header.
  bool data(std::string_view bytes);
  // Zeros for whatever of the size `data` did not give (a file that shrank), then the padding.
  bool end_entry();
  // The two zero blocks that end the archive.
  bool finish();

 private:
  bool put(std::string_view bytes);
  bool zeros(std::uint64_t count);

  const TarSink& sink_;
  bool stopped_ = false;
  std::uint64_t left_ = 0;    // of the current entry's size
  std::uint64_t padding_ = 0;  // after it, to the block
};

}  // namespace vexa::containers
