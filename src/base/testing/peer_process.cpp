#include "base/testing/peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/unique_fd.h"

namespace vexa::test_support {

namespace {

// The kernel sends a child's death signal when the *thread* that forked it ends, so every peer
// is forked by this one thread, which ends only with the process.
class Forker {
 public:
  Forker() : thread_([this] { serve(); }) { thread_.detach(); }

  pid_t fork(const std::function<void()>& in_child) {
    const std::lock_guard one_at_a_time(calls_);
    std::unique_lock lock(mutex_);
    job_ = &in_child;
    asked_.notify_all();
    done_.wait(lock, [&] { return job_ == nullptr; });
    errno = error_;
    return pid_;
  }

 private:
  void serve() {
    const pid_t parent = ::getpid();
    std::unique_lock lock(mutex_);
    for (;;) {
      asked_.wait(lock, [&] { return job_ != nullptr; });
      pid_ = ::fork();
      if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before the line above took effect.
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        (*job_)();
        ::_exit(127);
      }
      error_ = errno;
      // Here too, so that the group is there once fork_peer returns, whichever side runs first.
      if (pid_ > 0) ::setpgid(pid_, pid_);
      job_ = nullptr;
      done_.notify_all();
    }
  }

  std::mutex calls_;
  std::mutex mutex_;
  std::condition_variable asked_;
  std::condition_variable done_;
  const std::function<void()>* job_ = nullptr;
  pid_t pid_ = -1;
  int error_ = 0;  // the fork's errno, which is the forking thread's own
  std::thread thread_;
};

}  // namespace

CleanupOnDeath::CleanupOnDeath(const std::string& command, int held_fd) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
  const std::string script = "read -r _; " + command;
  watcher_ = ::fork();
  if (watcher_ == 0) {
    // Out of the test's process group, which a runner's timeout may kill whole.
    ::setsid();
    ::dup2(pipe_fds[0], 0);
    if (held_fd >= 0) ::dup2(held_fd, 3);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // No other write end may stay open here, or the end of this process would not be seen.
    ::close_range(held_fd >= 0 ? 4 : 3, ~0u, 0);
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[0]);
  alive_ = pipe_fds[1];
}

CleanupOnDeath::~CleanupOnDeath() {
  if (watcher_ > 0) {
    ::kill(watcher_, SIGKILL);
    ::waitpid(watcher_, nullptr, 0);
  }
  if (alive_ >= 0) ::close(alive_);
}

pid_t fork_peer(const std::function<void()>& in_child) {
  // Never destroyed: its thread must outlive every peer, including those of static objects.
  static Forker* const forker = new Forker;
  return forker->fork(in_child);
}

std::optional<int> peer_status(pid_t peer, std::chrono::milliseconds limit) {
  const auto ended = [peer]() -> std::optional<int> {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(peer), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != peer) {
      return std::nullopt;
    }
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
  };
  if (auto status = ended(); status || limit.count() <= 0) return status;
  // Its pidfd turns readable at its end.
  const base::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, peer, 0)));
  if (!pidfd) return std::nullopt;
  pollfd end{pidfd.get(), POLLIN, 0};
  const int timeout = limit.count() > INT_MAX ? -1 : static_cast<int>(limit.count());
  while (::poll(&end, 1, timeout) < 0 && errno == EINTR) {
  }
  return ended();
}

void end_peer_group(pid_t peer) {
  // Not 0 or -1: as a group, those are this process's own or every process.
  if (peer <= 0) return;
  ::kill(-peer, SIGKILL);
  while (::waitpid(peer, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void stop_peer(pid_t peer, int signal, std::chrono::milliseconds grace) {
  if (peer <= 0) return;
  ::kill(peer, signal);
  (void)peer_status(peer, grace);
  end_peer_group(peer);
}

}  // namespace vexa::test_support
