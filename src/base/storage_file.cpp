// The atomic file replace: temporary ".<name>.<pid>.<n>.tmp" beside the target, write, fsync,
// rename, then fsync of the folder so the rename itself survives a power loss.
#include "base/storage_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <cerrno>
#include <system_error>

#include "base/unique_fd.h"
#include "unicode/utf8.h"

namespace vexa::base {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> temp_counter{0};

fs::path resolve_link(const fs::path& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
  fs::path target = fs::canonical(path, error);
  return error ? path : target;
}

std::expected<void, IoError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::from_errno(errno));
    }
    if (written == 0) {
      return std::unexpected(IoError::custom(std::errc::io_error, "failed to write whole buffer"));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// ".<name>.<pid>.<n>.tmp": the temporary file of a save of `name`.
fs::path temporary_name(const fs::path& path, long pid, unsigned long n) {
  std::string name(1, '.');
  name.append(path.filename().string()).append(1, '.').append(std::to_string(pid));
  name.append(1, '.').append(std::to_string(n)).append(".tmp");
  return path.parent_path() / name;
}

// The process id in a temporary file's name for a save of `name`, when it is one.
std::optional<long> temporary_owner(std::string_view file, std::string_view name) {
  std::string prefix(1, '.');
  prefix.append(name).append(1, '.');
  if (!file.starts_with(prefix) || !file.ends_with(".tmp")) return std::nullopt;
  std::string_view rest = file.substr(prefix.size(), file.size() - prefix.size() - 4);
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view pid = rest.substr(0, dot);
  const std::string_view n = rest.substr(dot + 1);
  auto digits = [](std::string_view t) {
    return !t.empty() && t.size() < 20 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(pid) || !digits(n)) return std::nullopt;
  return std::stol(std::string(pid));
}

// The bytes in a new temporary file beside `path`, flushed, with `mode` set exactly when given;
// the temporary's name.
std::expected<fs::path, IoError> flushed_temporary(const fs::path& path, std::string_view bytes,
                                                   std::optional<mode_t> mode) {
  const fs::path temp = temporary_name(path, ::getpid(), temp_counter.fetch_add(1));
  ::unlink(temp.c_str());
  base::UniqueFd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             mode.value_or(0666)));
  if (!file) return std::unexpected(IoError::from_errno(errno));
  const auto fail = [&](IoError io_error) -> std::expected<fs::path, IoError> {
    file.reset();
    ::unlink(temp.c_str());
    return std::unexpected(std::move(io_error));
  };
  if (mode && ::fchmod(file.get(), *mode) != 0) return fail(IoError::from_errno(errno));
  if (auto written = write_all(file.get(), bytes); !written) return fail(written.error());
  if (::fsync(file.get()) != 0) return fail(IoError::from_errno(errno));
  return temp;
}

// Moves the temporary to `path` (over what is there, or only where nothing is), then flushes the
// folder so the rename itself survives a power loss.
std::expected<void, IoError> publish(const fs::path& temp, const fs::path& path, bool replace) {
  const int renamed =
      replace ? ::rename(temp.c_str(), path.c_str())
              : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (renamed != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(IoError::from_errno(error));
  }
  base::UniqueFd folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.get());
  return {};
}

}  // namespace

std::expected<void, IoError> write_storage_file(const fs::path& given, std::string_view bytes) {
  const fs::path path = resolve_link(given);
  const fs::path parent = path.parent_path();
  if (parent.empty()) {
    return std::unexpected(IoError::custom(std::errc::invalid_argument, "storage path has no parent"));
  }
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) return std::unexpected(IoError::from_errno(error.value()));
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == ".." || !unicode::is_valid_utf8(name)) {
    return std::unexpected(IoError::custom(std::errc::invalid_argument, "invalid storage filename"));
  }
  // Rewriting must not change who may read the file.
  std::optional<mode_t> mode;
  if (struct stat existing{}; ::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
  auto temp = flushed_temporary(path, bytes, mode);
  if (!temp) return std::unexpected(temp.error());
  return publish(*temp, path, true);
}

std::expected<void, IoError> write_new_storage_file(const fs::path& path, std::string_view bytes,
                                                    unsigned mode) {
  auto temp = flushed_temporary(path, bytes, static_cast<mode_t>(mode));
  if (!temp) return std::unexpected(temp.error());
  return publish(*temp, path, false);
}

void remove_stale_storage_temporaries(const fs::path& given) {
  const fs::path path = resolve_link(given);
  const std::string name = path.filename().string();
  std::error_code error;
  for (fs::directory_iterator it(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error), end;
       !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    const std::optional<long> pid = temporary_owner(file, name);
    if (!pid || *pid <= 0) continue;
    // A process of that id may still be saving; this one saves nothing before it has looked.
    const bool gone = *pid == ::getpid() || (::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH);
    if (gone && it->is_regular_file(error)) ::unlink(it->path().c_str());
  }
}

}  // namespace vexa::base
