// Transfers' local side on POSIX files.
#include "transport/local_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "base/io_error.h"
#include "base/text.h"
#include "base/unique_fd.h"

namespace vexa::transport {

namespace {

using base::TextId;

// Carries out the local half of a transfer with direct POSIX calls. An upload lists folders, reads
// their permission bits and checks its source files; a download looks for a name already there,
// makes folders, creates a partial file and at the end renames it into place. The methods keep no
// state of their own; the one thing their calls share is a process-wide counter that numbers
// partial files. Each failure turns errno into user text through one of two helpers, one worded
// for reading and one for writing, so errno has to be taken before another call can change it.
std::string read_failure(int error_number) {
  return base::text_format(TextId::LocalFileNotRead, {{"error", base::IoError::from_errno(error_number).text}});
}
std::string write_failure(int error_number) {
  return base::text_format(TextId::DownloadFileNotWritten, {{"error", base::IoError::from_errno(error_number).text}});
}

// The slash test keeps "/" and "etc" from becoming "//etc". An empty folder gives "/name", a path
// from the root.
std::string child_path(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

LocalResult<std::vector<LocalChild>> PosixLocalFiles::list_local_folder(const std::string& folder) const {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return std::unexpected(read_failure(errno));
  std::vector<LocalChild> children;
  for (;;) {
    // readdir() returns null both at the end and on an error, and only errno tells them apart. It
    // is cleared on each round because the lstat() below may have left a value behind.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) return std::unexpected(read_failure(errno));
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    LocalChild child{name, child_path(folder, name), false, 0};
    // Links are left out, so a folder upload never follows one out of its tree or round a loop;
    // an entry that cannot be read is left out rather than failing the whole listing.
    struct stat info{};
    if (::lstat(child.path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
    child.permissions = static_cast<std::uint32_t>(info.st_mode) & 0777U;
    if (S_ISDIR(info.st_mode)) {
      child.is_folder = true;
    } else if (S_ISREG(info.st_mode)) {
      child.size = static_cast<std::uint64_t>(info.st_size);
    } else {
      continue;
    }
    children.push_back(std::move(child));
  }
  return children;
}

// Follows links, unlike the listing, so a link gives the bits of what it points to.
LocalResult<std::uint32_t> PosixLocalFiles::folder_permissions(const std::string& path) const {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(read_failure(errno));
  return static_cast<std::uint32_t>(info.st_mode) & 0777U;
}

LocalResult<std::string> PosixLocalFiles::open_upload_source(const std::string& path) const {
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(read_failure(errno));
  struct stat info{};
  // The type is asked of the open descriptor, not of the path again, so it belongs to the very
  // file that proved readable.
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(read_failure(errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(base::text_string(TextId::ItemTypeNotTransferable));
  return path;
}

LocalResult<bool> PosixLocalFiles::local_path_exists(const std::string& folder, const std::string& name) const {
  struct stat info{};
  // lstat() counts a dangling link as taken, which stat() would report as missing.
  if (::lstat(child_path(folder, name).c_str(), &info) == 0) return true;
  if (errno == ENOENT) return false;
  // Only a download asks, before it writes there: a failure here is one to write.
  return std::unexpected(write_failure(errno));
}

LocalResult<void> PosixLocalFiles::ensure_local_folder(const std::string& path,
                                                      std::uint32_t permissions) const {
  // The owner's bits are always added: 0555 is asked for as 0755, since a folder its owner cannot
  // write to could not be filled.
  if (::mkdir(path.c_str(), static_cast<mode_t>((permissions & 0777U) | S_IRWXU)) == 0) return {};
  // Saved because the stat() below may overwrite errno.
  const int error = errno;
  struct stat info{};
  // A link to a folder is accepted too, and a folder already there keeps its permissions.
  if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
  if (error == EEXIST) return std::unexpected(base::text_string(TextId::NameAlreadyExists));
  return std::unexpected(write_failure(error));
}

LocalResult<std::string> PosixLocalFiles::create_partial_file(const std::string& folder) const {
  static std::atomic<std::uint64_t> counter{0};
  for (;;) {
    const std::string path = child_path(folder, ".vexa-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(counter.fetch_add(1)) + ".part");
    // O_EXCL makes creation fail on a name in use, such as a leftover from an earlier process with
    // the same id; the loop then tries the next number.
    base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd) return path;
    if (errno != EEXIST) return std::unexpected(write_failure(errno));
  }
}

LocalResult<void> PosixLocalFiles::finish_partial_file(const std::string& folder, const std::string& name,
                                                       const std::string& partial, bool replace) const {
  const std::string target = child_path(folder, name);
  // rename() swaps the names in one step, so the old file is there until the new one is.
  if (replace) {
    struct stat info{};
    // rename() would refuse a folder as well, but with an error that reads as a failed write
    // instead of a taken name.
    if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      return std::unexpected(base::text_string(TextId::NameAlreadyExists));
    }
    if (::rename(partial.c_str(), target.c_str()) != 0) return std::unexpected(write_failure(errno));
    return {};
  }
  if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
  // A file system without the flag: a hard link is just as exclusive.
  if (errno == EINVAL && ::link(partial.c_str(), target.c_str()) == 0) {
    ::unlink(partial.c_str());
    return {};
  }
  // errno is from link() if the fallback ran, otherwise from renameat2(); both report a taken name
  // as EEXIST.
  if (errno == EEXIST) return std::unexpected(base::text_string(TextId::NameAlreadyExists));
  return std::unexpected(write_failure(errno));
}

std::shared_ptr<const LocalFileOperations> posix_local_files() {
  static const auto instance = std::make_shared<const PosixLocalFiles>();
  return instance;
}

}  // namespace vexa::transport
