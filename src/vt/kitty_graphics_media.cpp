// kitty_graphics_media: file, temporary file and shared memory transmission.
#include "vt/detail/kitty_graphics_media.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/unique_fd.h"

namespace vexa::vt {

namespace {

// The canonical form of a directory, or empty when it cannot be resolved.
std::string real_dir(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return {};
  return buf;
}

bool under(const std::string& path, const std::string& dir) {
  if (dir.empty()) return false;
  if (dir == "/") return true;
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
         path[dir.size()] == '/';
}

// Parts of the file system that are not files: reading there can block or have effects.
bool in_special_tree(const std::string& resolved) {
  if (under(resolved, "/dev/shm")) return false;
  return under(resolved, "/proc") || under(resolved, "/sys") || under(resolved, "/dev") ||
         resolved == "/proc" || resolved == "/sys" || resolved == "/dev";
}

std::expected<std::string, KittyError> read_fd(int fd, std::uint64_t file_size,
                                               const MediaRead& r) {
  if (r.offset > file_size) return std::unexpected("EINVAL:offset past the end of the data");
  std::uint64_t want = file_size - r.offset;
  if (r.size != 0) {
    if (r.size > want) return std::unexpected("ENODATA:the data is shorter than its size");
    want = r.size;
  }
  if (want > r.max_bytes) return std::unexpected("EFBIG:the data is larger than the quota");
  std::string out;
  out.resize(static_cast<std::size_t>(want));
  std::uint64_t done = 0;
  while (done < want) {
    ssize_t n = ::pread(fd, out.data() + done, static_cast<std::size_t>(want - done),
                        static_cast<off_t>(r.offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected("EBADF:cannot read the data");
    done += static_cast<std::uint64_t>(n);
  }
  return out;
}

std::expected<std::string, KittyError> read_file(const MediaRead& r) {
  std::string path(r.name);
  if (path.empty() || path.find('\0') != std::string::npos) {
    return std::unexpected("EINVAL:bad file name");
  }
  // Links are followed; what they lead to must be a regular file outside /proc, /sys and
  // /dev. stat first so that a device or FIFO is never opened at all.
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) {
    return std::unexpected("EBADF:cannot open the file");
  }
  struct stat st{};
  if (::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode) || in_special_tree(resolved)) {
    return std::unexpected("EBADF:not a regular file");
  }
  base::UniqueFd fd(::open(resolved, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return std::unexpected("EBADF:cannot open the file");
  // The path may have been swapped since the stat: check what was opened.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::unexpected("EBADF:not a regular file");
  }
  return read_fd(fd.get(), static_cast<std::uint64_t>(st.st_size), r);
}

std::expected<std::string, KittyError> read_shared_memory(const MediaRead& r) {
  if (!r.shared_memory_allowed) {
    return std::unexpected("EPERM:shared memory transmission is not enabled");
  }
  std::string name(r.name);
  // A portable shared memory name: one leading slash and no other.
  if (name.size() < 2 || name.size() > NAME_MAX || name[0] != '/' ||
      name.find('/', 1) != std::string::npos || name.find('\0') != std::string::npos) {
    return std::unexpected("EINVAL:bad shared memory name");
  }
  base::UniqueFd fd(::shm_open(name.c_str(), O_RDONLY, 0));
  if (!fd) return std::unexpected("EBADF:cannot open the shared memory object");
  struct stat st{};
  std::expected<std::string, KittyError> out =
      ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)
          ? read_fd(fd.get(), static_cast<std::uint64_t>(st.st_size), r)
          : std::unexpected("EBADF:not a shared memory object");
  // The reader owns the object once it was handed over.
  ::shm_unlink(name.c_str());
  return out;
}

}  // namespace

bool is_protocol_temp_file(std::string_view path_view) {
  std::string path(path_view);
  if (path.find("tty-graphics-protocol") == std::string::npos) return false;
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  // The directory the name is in, resolved, must be a temporary directory; the file
  // itself is not followed, so a link named like a temporary file is removed, not its
  // target.
  std::string dir = real_dir(slash == 0 ? "/" : path.substr(0, slash));
  if (dir.empty()) return false;
  std::string candidates[] = {real_dir("/tmp"), real_dir("/dev/shm"), {}};
  if (const char* t = std::getenv("TMPDIR"); t != nullptr && t[0] != '\0') {
    candidates[2] = real_dir(t);
  }
  for (const auto& c : candidates) {
    if (!c.empty() && (dir == c || under(dir, c))) return true;
  }
  return false;
}

std::expected<std::string, KittyError> read_media(const MediaRead& r) {
  switch (r.medium) {
    case 'f':
      return read_file(r);
    case 't': {
      auto out = read_file(r);
      std::string path(r.name);
      struct stat st{};
      if (is_protocol_temp_file(path) && ::lstat(path.c_str(), &st) == 0 &&
          (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
        ::unlink(path.c_str());
      }
      return out;
    }
    case 's':
      return read_shared_memory(r);
    default:
      return std::unexpected("EINVAL:unknown transmission medium");
  }
}

}  // namespace vexa::vt
