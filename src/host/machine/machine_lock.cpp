/*
 * Keeps two file locks: an exclusive one for whoever is changing the machine, and a users lock
 * that each running instance holds shared. A process joins the users once and keeps the handle in
 * a static, from which it can be taken to pass on or release. Whoever then gets the users lock
 * exclusively knows that no user is left. The names of held machine locks are also recorded, so
 * that the process can tell its own lock from another's.
 */
#include "host/machine/machine_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "host/machine/machine_identity.h"

namespace vexa::host::machine {

namespace {

using vexa::machine::MachineError;

// Needed because flock treats two opens of one file as rivals even within a process, so a probe
// alone would report our own lock as somebody else's.
struct HeldNames {
  std::mutex mutex;
  std::vector<std::string> names;
};

HeldNames& held_names() {
  static HeldNames held;
  return held;
}

struct UsersHandle {
  std::mutex mutex;
  base::UniqueFd fd;
};

UsersHandle& users_handle() {
  static UsersHandle handle;
  return handle;
}

base::UniqueFd open_lock_file(const std::filesystem::path& path) {
  return base::UniqueFd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

// On failure errno is left for the caller, where EWOULDBLOCK means that the lock is held.
bool try_flock(int fd, int operation) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

MachineLock::MachineLock(base::UniqueFd fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}

MachineLock::~MachineLock() {
  if (!fd_) return;
  {
    // The name goes before the lock does; the other way round, another process could take the lock
    // while we still claimed it as ours.
    HeldNames& held = held_names();
    std::lock_guard lock(held.mutex);
    if (const auto it = std::find(held.names.begin(), held.names.end(), name_); it != held.names.end()) {
      held.names.erase(it);
    }
  }
  fd_.reset();
}

std::expected<MachineLock, MachineError> lock_machine(const std::function<void()>& busy) {
  const auto path = machine_mutex_path();
  if (!path) return std::unexpected(path.error());
  base::UniqueFd fd = open_lock_file(*path);
  if (!fd) return std::unexpected(MachineError::unavailable());
  if (!try_flock(fd.get(), LOCK_EX)) {
    if (errno != EWOULDBLOCK) return std::unexpected(MachineError::unavailable());
    // Called at most once, and only when the wait is about to block.
    if (busy) busy();
    int result = 0;
    while ((result = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result != 0) return std::unexpected(MachineError::unavailable());
  }
  const std::string& name = machine_identity().mutex_name;
  {
    HeldNames& held = held_names();
    std::lock_guard lock(held.mutex);
    held.names.push_back(name);
  }
  return MachineLock(std::move(fd), name);
}

bool machine_busy_elsewhere() {
  {
    HeldNames& held = held_names();
    std::lock_guard lock(held.mutex);
    if (std::find(held.names.begin(), held.names.end(), machine_identity().mutex_name) != held.names.end()) {
      return false;
    }
  }
  const auto path = machine_mutex_path();
  if (!path) return false;
  const base::UniqueFd fd = open_lock_file(*path);
  if (!fd) return false;
  // A probe that succeeds holds the lock only until fd closes on return.
  return !try_flock(fd.get(), LOCK_EX) && errno == EWOULDBLOCK;
}

bool join_machine_users() {
  UsersHandle& users = users_handle();
  std::lock_guard lock(users.mutex);
  if (users.fd) return true;
  const auto path = users_lock_path();
  if (!path) return false;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    base::UniqueFd fd = open_lock_file(*path);
    if (fd && try_flock(fd.get(), LOCK_SH)) {
      users.fd = std::move(fd);
      return true;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // Whole seconds are compared, so 4.9 counts as 4 and tries go on until 5 have passed. The
    // mutex is held meanwhile, so take_users_handle can wait as long.
    if (std::chrono::duration_cast<std::chrono::seconds>(waited).count() > 4) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

base::UniqueFd take_users_handle() {
  UsersHandle& users = users_handle();
  std::lock_guard lock(users.mutex);
  return std::move(users.fd);
}

base::UniqueFd adopt_users_handle(int fd) {
  const auto path = users_lock_path();
  struct stat given {};
  struct stat file {};
  if (!path || ::fstat(fd, &given) != 0 || ::stat(path->c_str(), &file) != 0) return {};
  // Device and inode must match the users lock file. On a mismatch the descriptor is left open and
  // stays the caller's.
  if (given.st_dev != file.st_dev || given.st_ino != file.st_ino) return {};
  return base::UniqueFd(fd);
}

void release_users_handle(base::UniqueFd handle) {
  // Closing alone would keep the lock while a copy of the descriptor is open elsewhere.
  if (handle) (void)::flock(handle.get(), LOCK_UN);
}

// The file is opened anew, so this process's own shared lock also stands in the way and must be
// released first. While the result is held, joining instances keep retrying.
base::UniqueFd last_user_handle() {
  const auto path = users_lock_path();
  if (!path) return {};
  base::UniqueFd fd = open_lock_file(*path);
  if (!fd || !try_flock(fd.get(), LOCK_EX)) return {};
  return fd;
}

}  // namespace vexa::host::machine
