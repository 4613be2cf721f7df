#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/unique_fd.h"

namespace vexa::base {

namespace {

using Kind = RegularFileRefusal::Kind;

std::unexpected<RegularFileRefusal> refused(Kind kind, std::uint64_t size = 0) {
  return std::unexpected(RegularFileRefusal{kind, size, {}});
}

std::unexpected<RegularFileRefusal> refused_errno() {
  const int error = errno;
  return std::unexpected(RegularFileRefusal{error == ENOENT ? Kind::Missing : Kind::Unreadable, 0,
                                            IoError::from_errno(error)});
}

}  // namespace

std::expected<std::string, RegularFileRefusal> read_regular_file(const std::filesystem::path& path,
                                                                 std::uint64_t limit) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return refused_errno();
  if (!S_ISREG(st.st_mode)) return refused(Kind::NotRegularFile);
  // Non-blocking, and the descriptor checked again: a FIFO swapped in since the stat neither
  // blocks the open nor gets read.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return refused_errno();
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return refused(Kind::NotRegularFile);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) return refused(Kind::TooLarge, size);
  // The size is a hint only (a file grows; /proc's files say 0): the reading stops one byte
  // past the bound.
  std::string text;
  char chunk[16384];
  while (text.size() <= limit) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, limit + 1 - text.size()));
    const ssize_t got = ::read(fd.get(), chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refused_errno();
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  if (text.size() > limit) return refused(Kind::TooLarge, text.size());
  return text;
}

}  // namespace vexa::base
