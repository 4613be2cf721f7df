// Starting the peers tests and benchmarks run (sshd, HTTP servers, registries, helpers, Xvfb) so
// that they die with the process that started them, however it ends: a crashed test leaves no
// server listening. Each leads a process group of its own, so that stopping it takes what it
// started there too.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vexa::test_support {

// Forks a child that gets SIGKILL when this process ends and runs in_child there (async-signal-
// safe calls only, ending in an exec; should it return, the child exits with 127). The child's
// pid, or -1 with errno set when the fork failed. Any thread may call it. The child leads a new
// process group, whose id is its pid.
pid_t fork_peer(const std::function<void()>& in_child);

// Waits at most `limit` for a peer to end: its exit status, or 128 + the signal that ended it;
// none while it runs. The peer is left unreaped, so that its pid, and with it the id of its
// group, stay its own until it is reaped: a signal to the group can reach no stranger meanwhile.
std::optional<int> peer_status(pid_t peer, std::chrono::milliseconds limit);

// Kills what is left in the peer's group (the peer too, should it still run) and reaps the peer:
// the end of a peer a fixture stops. A peer that ended by itself may have left a process behind
// on purpose (xclip stays to serve the clipboard), and is only reaped (waitpid).
void end_peer_group(pid_t peer);

// Sends the peer the signal, gives it `grace` to end as it does when asked, then end_peer_group.
void stop_peer(pid_t peer, int signal = SIGTERM, std::chrono::milliseconds grace = std::chrono::seconds(5));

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
