/*
 * Makes a private folder and, when its guard is destroyed, removes that folder with the tree
 * inside. Creation settles on a parent, has mkdtemp make the folder, and records its device and
 * inode. The destructor compares those with what now lies at the path before remove_contents
 * empties it. Removal works through open descriptors and names relative to them, so a folder
 * renamed meanwhile does not change which one is being emptied.
 */
#include "base/temp_folder_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_fd.h"

namespace vexa::base {
namespace {

// Deeper trees are left in place rather than risk the stack and the descriptor table.
constexpr int kMaxDepth = 128;

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // An empty value fails the slash test too, so it counts as unset, as "relative/path" does.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// Empties the open folder: entries are unlinked where they lie, sub-folders opened without
// following links and emptied first. Failures are skipped.
void remove_contents(int folder, int depth) {
  // closedir closes the descriptor the stream was given, so it gets a duplicate: `folder` is still
  // needed for the calls below.
  const int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  // Names are gathered first, so that nothing is unlinked while the stream is being read and no
  // stream stays open during the recursion.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(info.st_mode)) {
      ::unlinkat(folder, name.c_str(), 0);
      continue;
    }
    // The top folder is depth 0. At depth 128 files still go but sub-folders stay, and so do the
    // folders above them, as AT_REMOVEDIR takes only empty ones.
    if (depth >= kMaxDepth) continue;
    const UniqueFd child(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child) continue;
    remove_contents(child.get(), depth + 1);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

std::filesystem::path temp_folder_root() {
  if (auto runtime = absolute_env("XDG_RUNTIME_DIR")) return *runtime;
  if (auto tmp = absolute_env("TMPDIR")) return *tmp;
  return "/tmp";
}

std::expected<std::shared_ptr<const TempFolderGuard>, IoError> TempFolderGuard::create(std::string_view prefix) {
  return create_in(temp_folder_root(), prefix);
}

std::expected<std::shared_ptr<const TempFolderGuard>, IoError> TempFolderGuard::create_in(
    const std::filesystem::path& parent, std::string_view prefix) {
  std::string pattern = (parent / prefix).string();
  pattern += "XXXXXX";
  // mkdtemp writes the chosen name over the X's, so from here `pattern` is the real path.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(IoError::from_errno(errno));
  struct stat info {};
  if (::lstat(pattern.c_str(), &info) != 0) {
    // Saved first, as rmdir may overwrite errno.
    const int error = errno;
    ::rmdir(pattern.c_str());
    return std::unexpected(IoError::from_errno(error));
  }
  return std::shared_ptr<const TempFolderGuard>(new TempFolderGuard(pattern, info.st_dev, info.st_ino));
}

TempFolderGuard::~TempFolderGuard() {
  const UniqueFd parent(::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent) return;
  const std::string name = path_.filename().string();
  const UniqueFd folder(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return;
  struct stat info {};
  // Checked on the open descriptor, so the folder compared is the very one emptied.
  if (::fstat(folder.get(), &info) != 0 || info.st_dev != device_ || info.st_ino != inode_) return;
  remove_contents(folder.get(), 0);
  ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
}

}  // namespace vexa::base
