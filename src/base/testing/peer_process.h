// Starting the peers tests and benchmarks run (sshd, HTTP servers, registries, helpers, Xvfb) so
// that they die with the process that started them, however it ends: a crashed test leaves no
// server listening.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace vexa::test_support {

// Forks a child that gets SIGKILL when this process ends and runs in_child there (async-signal-
// safe calls only, ending in an exec; should it return, the child exits with 127). The child's
// pid, or -1 with errno set when the fork failed. Any thread may call it.
pid_t fork_peer(const std::function<void()>& in_child);

// For peers that leave the process tree on purpose (a Podman service is its own session's
// daemon): a watcher process, in a session of its own, that runs the shell command when this
// process ends while the object lives. The object's end stops the watcher without running it.
// held_fd, when given, stays open in the watcher as its descriptor 3 (a lock it keeps until the
// command is done).
class CleanupOnDeath {
 public:
  explicit CleanupOnDeath(const std::string& command, int held_fd = -1);
  CleanupOnDeath(const CleanupOnDeath&) = delete;
  CleanupOnDeath& operator=(const CleanupOnDeath&) = delete;
  ~CleanupOnDeath();

 private:
  pid_t watcher_ = -1;
  int alive_ = -1;  // the pipe's write end: its close at this process's end wakes the watcher
};

}  // namespace vexa::test_support
