// The machine's cross-process locks. The named mutex is an exclusive flock on a lock file of
// the user's machines folder: every change of the machine (create, start, stop, delete) happens
// under it, and the kernel drops the lock of a holder that died. Each running instance counts
// as a user of the machine by holding a shared flock on the users lock file.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "machine/container_error.h"
#include "base/unique_fd.h"

namespace vexa::host::machine {

// The held machine mutex; released when dropped.
class MachineLock {
 public:
  MachineLock(base::UniqueFd fd, std::string name);
  MachineLock(MachineLock&& other) noexcept = default;
  MachineLock& operator=(MachineLock&&) = delete;
  MachineLock(const MachineLock&) = delete;
  ~MachineLock();

 private:
  base::UniqueFd fd_;
  std::string name_;
};

// Takes the mutex; `busy` runs once, before waiting, when another holder has it.
[[nodiscard]] std::expected<MachineLock, vexa::machine::MachineError> lock_machine(const std::function<void()>& busy);

// Whether another holder (another process, or a thread of this one that did not take it through
// this process's lock_machine) has the mutex now; never waits.
[[nodiscard]] bool machine_busy_elsewhere();

// Makes this instance a user of the machine (once); gives up after about 5 s while a leaving
// instance holds the file exclusively, and tries again on the next call. Whether this instance
// is a user now.
bool join_machine_users();

// Takes this instance's users handle out, leaving it no user; invalid when it never joined.
[[nodiscard]] base::UniqueFd take_users_handle();

// The descriptor, when it is a handle on the users lock file (as a leaving instance hands it on).
[[nodiscard]] base::UniqueFd adopt_users_handle(int fd);

// Ends the handle's use of the machine: its shared lock goes even while another process still
// has a copy of the descriptor.
void release_users_handle(base::UniqueFd handle);

// Whether no instance holds the users lock file: an exclusive handle on it, held while the last
// user stops the machine; invalid when others still use it.
[[nodiscard]] base::UniqueFd last_user_handle();

}  // namespace vexa::host::machine
