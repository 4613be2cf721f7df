// kitty_graphics_media: file, temporary file and shared memory transmission.
#include "vt/detail/kitty_graphics_media.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

// Whether a folder, given without links, is a temporary folder (/tmp, /dev/shm or $TMPDIR) or
// lies in one.
bool in_temp_dir(const std::string& folder) {
  std::string candidates[] = {real_dir("/tmp"), real_dir("/dev/shm"), {}};
  if (const char* t = std::getenv("TMPDIR"); t != nullptr && t[0] != '\0') candidates[2] = real_dir(t);
  for (const auto& c : candidates) {
    if (!c.empty() && (folder == c || under(folder, c))) return true;
  }
  return false;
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

// Every refusal of a path reads the same: the answer must not tell a missing file from an
// unreadable one or a device.
constexpr const char* kPathRefused = "EBADF:cannot read the file";

std::expected<std::string, KittyError> read_opened(int fd, const MediaRead& r) {
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::unexpected(kPathRefused);
  return read_fd(fd, static_cast<std::uint64_t>(st.st_size), r);
}

std::expected<std::string, KittyError> read_file(const MediaRead& r) {
  std::string path(r.name);
  if (path.empty() || path.find('\0') != std::string::npos) return std::unexpected(kPathRefused);
  // Links are followed; what they lead to must be a regular file outside /proc, /sys and
  // /dev. stat first so that a device or FIFO is never opened at all.
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::unexpected(kPathRefused);
  struct stat st{};
  if (::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode) || in_special_tree(resolved)) {
    return std::unexpected(kPathRefused);
  }
  base::UniqueFd fd(::open(resolved, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return std::unexpected(kPathRefused);
  // The path may have been swapped since the stat: check what was opened.
  return read_opened(fd.get(), r);
}

// The components of an absolute path, none of them "." or ".."; none when it has such a
// component, is relative or empty.
std::optional<std::vector<std::string>> plain_components(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
  std::vector<std::string> parts;
  for (std::size_t at = 1; at <= path.size();) {
    std::size_t next = path.find('/', at);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(at, next - at);
    if (part == "." || part == "..") return std::nullopt;
    if (!part.empty()) parts.push_back(std::move(part));
    at = next + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

// A protocol temporary file, reached by a walk from the root that follows no link: the folder
// holding it (to unlink from) and its name.
struct TempFile {
  base::UniqueFd folder;
  std::string name;
};

std::optional<TempFile> open_temp_folder(std::string_view path_view) {
  auto parts = plain_components(std::string(path_view));
  if (!parts || parts->back().find("tty-graphics-protocol") == std::string::npos) return std::nullopt;
  std::string folder;
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) folder += "/" + (*parts)[i];
  if (!in_temp_dir(folder.empty() ? "/" : folder)) return std::nullopt;
  base::UniqueFd at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t i = 0; at && i + 1 < parts->size(); ++i) {
    at.reset(::openat(at.get(), (*parts)[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!at) return std::nullopt;
  return TempFile{std::move(at), std::move(parts->back())};
}

// A temporary-file transmission: a file that is one of the protocol's is read and then
// deleted, that file and no other (it must still be the one read); any other path is read as
// a plain file and kept.
std::expected<std::string, KittyError> read_temp_file(const MediaRead& r) {
  auto temp = open_temp_folder(r.name);
  if (!temp) return read_file(r);
  base::UniqueFd fd(::openat(temp->folder.get(), temp->name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd) return std::unexpected(kPathRefused);
  auto out = read_opened(fd.get(), r);
  struct stat opened{};
  struct stat now{};
  if (::fstat(fd.get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
      ::fstatat(temp->folder.get(), temp->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
    ::unlinkat(temp->folder.get(), temp->name.c_str(), 0);
  }
  return out;
}

std::expected<std::string, KittyError> read_shared_memory(const MediaRead& r) {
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

bool is_protocol_temp_file(std::string_view path) {
  auto temp = open_temp_folder(path);
  struct stat st{};
  return temp && ::fstatat(temp->folder.get(), temp->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode);
}

std::expected<std::string, KittyError> read_media(const MediaRead& r) {
  if (r.medium != 'f' && r.medium != 't' && r.medium != 's') {
    return std::unexpected("EINVAL:unknown transmission medium");
  }
  // A name in the data is a name on this machine: a remote program must not probe it.
  if (!r.local_media_allowed) return std::unexpected("EPERM:file and shared memory transmission is not enabled");
  switch (r.medium) {
    case 'f': return read_file(r);
    case 't': return read_temp_file(r);
    default: return read_shared_memory(r);
  }
}

}  // namespace vexa::vt
