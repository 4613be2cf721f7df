// Writing a build context as a tar with libarchive.
#include "containers/build_context.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "base/unique_fd.h"

namespace vexa::containers {

namespace {

struct ArchiveDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

struct Output {
  const TarSink* sink;
  bool stopped = false;
};

la_ssize_t write_piece(archive*, void* data, const void* bytes, size_t size) {
  auto* output = static_cast<Output*>(data);
  if (!(*output->sink)(std::string_view(static_cast<const char*>(bytes), size))) {
    output->stopped = true;
    return -1;
  }
  return static_cast<la_ssize_t>(size);
}

bool is_inside_path(std::string_view relative) {
  if (relative.empty() || relative[0] == '/') return false;
  for (;;) {
    const std::size_t slash = relative.find('/');
    if (relative.substr(0, slash) == "..") return false;
    if (slash == std::string_view::npos) return true;
    relative.remove_prefix(slash + 1);
  }
}

EngineError tar_failure(const Output& output) {
  return os_failure("BuildImage", output.stopped ? EPIPE : EIO);
}

// One entry: its header, then a regular file's bytes.
std::expected<void, EngineError> add_entry(archive* tar, Output& output, const std::filesystem::path& full,
                                           const std::string& name) {
  struct stat info {};
  if (::lstat(full.c_str(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode)) return {};
  base::UniqueFd file;
  if (S_ISREG(info.st_mode)) {
    file.reset(::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file) return {};  // vanished or unreadable: left out, as the service would leave it
  }
  std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
  archive_entry_copy_stat(entry.get(), &info);
  archive_entry_set_pathname(entry.get(), name.c_str());
  archive_entry_set_uid(entry.get(), 0);
  archive_entry_set_gid(entry.get(), 0);
  if (S_ISLNK(info.st_mode)) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(full.c_str(), target.data(), target.size());
    if (length < 0) return {};
    target.resize(static_cast<std::size_t>(length));
    archive_entry_set_symlink(entry.get(), target.c_str());
  }
  if (archive_write_header(tar, entry.get()) != ARCHIVE_OK) return std::unexpected(tar_failure(output));
  if (!file) return {};
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (archive_write_data(tar, block, static_cast<std::size_t>(got)) < 0) return std::unexpected(tar_failure(output));
  }
  return {};
}

}  // namespace

std::expected<void, EngineError> write_build_context(const std::filesystem::path& context, std::string_view dockerfile,
                                                     const TarSink& sink) {
  struct stat info {};
  const auto dockerfile_path = context / dockerfile;
  if (!is_inside_path(dockerfile) || ::stat(context.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      ::access(dockerfile_path.c_str(), R_OK) != 0 || ::stat(dockerfile_path.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return std::unexpected(EngineError{engine_errors::DockerfileUnreadable{}});
  }
  Output output{&sink};
  std::unique_ptr<archive, ArchiveDeleter> tar(archive_write_new());
  archive_write_set_format_pax_restricted(tar.get());
  archive_write_set_bytes_in_last_block(tar.get(), 1);
  if (archive_write_open2(tar.get(), &output, nullptr, write_piece, nullptr, nullptr) != ARCHIVE_OK) {
    return std::unexpected(tar_failure(output));
  }
  std::error_code error;
  for (auto walk = std::filesystem::recursive_directory_iterator(context, error);
       !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
    const std::string name = walk->path().lexically_relative(context).string();
    if (auto added = add_entry(tar.get(), output, walk->path(), name); !added) return added;
  }
  if (error) return std::unexpected(EngineError{engine_errors::DockerfileUnreadable{}});
  if (archive_write_close(tar.get()) != ARCHIVE_OK) return std::unexpected(tar_failure(output));
  return {};
}

}  // namespace vexa::containers
