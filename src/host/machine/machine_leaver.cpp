#include "host/machine/machine_leaver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/machine/machine_lock.h"
#include "host/machine/machine_session.h"

extern char** environ;

namespace vexa::host::machine {

namespace {

// After the fork only async-signal-safe calls run: the program's other threads may hold locks.
[[noreturn]] void report_failure(int report) {
  const int error = errno;
  (void)!::write(report, &error, sizeof error);
  ::_exit(127);
}

// A failed exec writes its errno to `report` (closed by a successful one).
[[noreturn]] void exec_leaver(int users, int report, char* const* argv) {
  // A mask the quitting thread had would survive exec and keep SIGTERM from ending the leaver.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (report == kLeaverUsersFd &&
      (report = ::fcntl(report, F_DUPFD_CLOEXEC, kLeaverUsersFd + 1)) < 0)
    report_failure(report);
  // dup2 onto the same number would keep close-on-exec.
  if (users == kLeaverUsersFd ? ::fcntl(users, F_SETFD, 0) != 0
                              : ::dup2(users, kLeaverUsersFd) != kLeaverUsersFd) {
    report_failure(report);
  }
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
    report_failure(report);
  // Nothing else of the program goes along: a terminal's descriptor would keep its shell alive.
  if (::close_range(kLeaverUsersFd + 1, ~0u, CLOSE_RANGE_CLOEXEC) != 0) report_failure(report);
  ::execve("/proc/self/exe", argv, environ);
  report_failure(report);
}

}  // namespace

bool start_machine_leaver(const base::UniqueFd& users) {
  if (!users) return false;
  std::string name = program_invocation_name;
  std::string argument(kLeaveMachineArgument);
  char* const argv[] = {name.data(), argument.data(), nullptr};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  base::UniqueFd reading(report[0]);
  base::UniqueFd writing(report[1]);
  const pid_t first = ::fork();
  if (first < 0) return false;
  if (first == 0) {
    // A session of its own, and a second fork, so the leaver is nobody's child here.
    ::setsid();
    const pid_t leaver = ::fork();
    if (leaver == 0) exec_leaver(users.get(), writing.get(), argv);
    ::_exit(leaver < 0 ? 1 : 0);
  }
  writing.reset();
  int status = 0;
  while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  // Nothing before the end of the pipe: the leaver runs.
  int error = 0;
  ssize_t got = 0;
  while ((got = ::read(reading.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return got == 0;
}

std::optional<int> run_machine_leaver(int argc, char** argv) {
  if (argc != 2 || argv[1] != kLeaveMachineArgument) return std::nullopt;
  base::UniqueFd mine = adopt_users_handle(kLeaverUsersFd);
  if (!mine) return 2;
  (void)leave_machine(std::move(mine));
  return 0;
}

}  // namespace vexa::host::machine
