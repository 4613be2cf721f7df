// Launching and supervising a session's Podman service.
#include "containers/session_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "base/unique_fd.h"

extern char** environ;

namespace vexa::containers {

namespace {

constexpr std::string_view kSupervisorPid = "supervisor.pid";
constexpr std::string_view kServicePid = "podman.pid";
constexpr std::string_view kEnd = "ended";
constexpr std::string_view kRequested = "end-requested";

// A folder of the user's own that only the user may enter, opened without following links.
std::expected<base::UniqueFd, int> own_folder(int parent, const char* name) {
  if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return std::unexpected(errno);
  // Opened through its parent's descriptor and checked on its own, so what is tested is the folder
  // that gets used, whatever happens to the path meanwhile. The checks also cover a folder that
  // mkdirat found already there.
  base::UniqueFd fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return std::unexpected(errno == ELOOP ? ENOTDIR : errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(errno);
  // Mode 0700 passes; 0750 leaves 050 under the mask and gives EACCES, as does a folder of another
  // user.
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) return std::unexpected(EACCES);
  return fd;
}

// What the supervisor needs, made before the fork: after it only async-signal-safe calls run.
struct Plan {
  std::vector<std::string> words;
  // Points into the buffers of words, so words must not change, nor the plan be copied or moved,
  // once this is filled. execve needs the null at its end.
  std::vector<char*> argv;
  std::string supervisor_pid, service_pid, end_tmp, end, socket, cgroup_procs;
};

// A write may take part of the data, so the rest is tried again; on a failure other than EINTR it
// gives up without a report.
void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Decimal text of n into buffer (no allocation); its length.
std::size_t decimal(long n, char* buffer) {
  char digits[24];
  std::size_t count = 0;
  const bool negative = n < 0;
  // Negating in unsigned arithmetic also works for the lowest long, whose positive does not fit a
  // long. Digits come out last first: 120 is stored as "021" and copied back reversed.
  unsigned long value = negative ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::size_t length = 0;
  if (negative) buffer[length++] = '-';
  while (count > 0) buffer[length++] = digits[--count];
  return length;
}

void write_number_file(const std::string& path, long n) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char text[24];
  const std::size_t length = decimal(n, text);
  text[length] = '\n';
  write_all(fd, text, length + 1);
  ::close(fd);
}

// The supervisor: runs the service with its standard error in a pipe, keeps the last
// kStderrTail bytes, and records the end. Async-signal-safe calls only.
[[noreturn]] void supervise(const Plan& plan) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Blocked and ignored signals would pass through fork and exec to the service, which could then
  // miss the SIGTERM that signal_service_end sends. The kernel refuses to change SIGKILL and
  // SIGSTOP; that result is ignored.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
  ::close_range(0, ~0u, 0);
  // With the other descriptors closed this open gets 0, and the copies fill 1 and 2, so that files
  // opened later do not land on the standard streams.
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
  ::dup2(null, 2);
  if (null > 2) ::close(null);
  write_number_file(plan.supervisor_pid, ::getpid());

  int pipe_fds[2];
  // Close-on-exec, so the service keeps just the copy on its standard error, which dup2 leaves
  // without that flag.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) ::_exit(1);
  const pid_t service = ::fork();
  if (service == 0) {
    ::dup2(pipe_fds[1], 2);
    // "0" moves the writer; what it starts is then born inside the limits.
    if (!plan.cgroup_procs.empty()) {
      // A failed open or write does not stop the start; the service then runs in the cgroup it was
      // born in, and held_limits tells the difference.
      const int procs = ::open(plan.cgroup_procs.c_str(), O_WRONLY | O_CLOEXEC);
      if (procs >= 0) {
        write_all(procs, "0", 1);
        ::close(procs);
      }
    }
    ::execve(plan.argv[0], plan.argv.data(), environ);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  if (service < 0) ::_exit(1);
  write_number_file(plan.service_pid, service);

  // The service's helpers may keep its standard error open after it ended, so the end is the
  // service's own exit (its pidfd), not the pipe's; what is left in the pipe then is drained.
  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, service, 0));
  ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  // Twice the tail: a trim leaves at most half of it filled, so a read has room for at least
  // kStderrTail bytes and a 0 from it means the end of the pipe. Static, because the heap is off
  // limits after the fork.
  static char tail[2 * kStderrTail];
  std::size_t kept = 0;
  bool ended = false;
  for (;;) {
    // Without a pidfd (exited is -1) the pipe alone is watched, and its closing is the end.
    pollfd fds[2] = {{pipe_fds[0], POLLIN, 0}, {exited, POLLIN, 0}};
    if (!ended && ::poll(fds, exited >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) break;
    const ssize_t n = ::read(pipe_fds[0], tail + kept, sizeof tail - kept);
    if (n > 0) {
      kept += static_cast<std::size_t>(n);
      if (kept > kStderrTail) {
        // With a tail of 4, "abcd" followed by "ef" becomes "cdef".
        std::memmove(tail, tail + kept - kStderrTail, kStderrTail);
        kept = kStderrTail;
      }
      continue;
    }
    if (n == 0 || ended) break;
    if (errno != EAGAIN && errno != EINTR) break;
    // Set when the pipe is empty and the service has exited. The loop then goes on without poll
    // and stops at the next empty read, so a helper that merely holds the pipe open does not keep
    // the supervisor here.
    ended = exited >= 0 && (fds[1].revents & POLLIN) != 0;
  }
  int status = 0;
  while (::waitpid(service, &status, 0) < 0 && errno == EINTR) {
  }
  // Written under another name and renamed when done, so a reader does not meet a half-written
  // record.
  const int fd = ::open(plan.end_tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    char line[32];
    const bool exited = WIFEXITED(status);
    const char* word = exited ? "exit " : "signal ";
    const std::size_t word_length = exited ? 5 : 7;
    std::memcpy(line, word, word_length);
    // The first line is "exit 3" or "signal 15", with the raw tail after it; read_service_end
    // takes the record apart by that form.
    std::size_t length = word_length + decimal(exited ? WEXITSTATUS(status) : WTERMSIG(status), line + word_length);
    line[length++] = '\n';
    write_all(fd, line, length);
    write_all(fd, tail, kept);
    ::close(fd);
    ::rename(plan.end_tmp.c_str(), plan.end.c_str());
  }
  // The socket of an ended service only misleads the next connect.
  ::unlink(plan.socket.c_str());
  ::_exit(0);
}

// The value of a log record's msg="..." field, its escapes undone; none when the line has none.
std::optional<std::string> log_record_message(std::string_view line) {
  constexpr std::string_view kField = " msg=\"";
  const std::size_t start = line.find(kField);
  if (start == std::string_view::npos || line.find("level=") == std::string_view::npos) return std::nullopt;
  std::string message;
  for (std::size_t i = start + kField.size(); i < line.size(); ++i) {
    if (line[i] == '"') return message;
    // Drops the backslash and keeps what follows, so an escaped quote does not end the message.
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    message += line[i];
  }
  return std::nullopt;
}

std::optional<long> read_number_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  long value = 0;
  // kill reads 0 and negative numbers as process groups, so they must not come out of this file;
  // above INT_MAX the cast to pid_t would change the number.
  if (!(in >> value) || value <= 0 || value > INT_MAX) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::filesystem::path> find_on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // Empty and relative entries are passed over, as they depend on the working folder:
    // "bin::/usr/bin" looks in /usr/bin alone.
    if (!folder.empty() && folder[0] == '/') {
      const auto candidate = std::filesystem::path(folder) / program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

std::filesystem::path default_run_base() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    return std::filesystem::path(runtime) / "vexa";
  }
  return std::filesystem::path("/tmp") / ("vexa-" + std::to_string(::getuid()));
}

std::expected<std::filesystem::path, EngineError> prepare_run_folder(const std::filesystem::path& base,
                                                                    std::string_view name, std::string_view call) {
  // mkdirat makes one level, so the folder above the base must exist. The run folder is then
  // opened through the base's descriptor, not by its path again.
  auto parent = own_folder(AT_FDCWD, base.c_str());
  if (!parent) return std::unexpected(os_failure(call, parent.error()));
  const std::string folder(name);
  auto run = own_folder(parent->get(), folder.c_str());
  if (!run) return std::unexpected(os_failure(call, run.error()));
  return base / folder;
}

std::filesystem::path session_socket(const std::filesystem::path& run) { return run / "podman.sock"; }

std::expected<void, EngineError> launch_session_service(const ServiceLaunch& launch) {
  Plan plan;
  plan.socket = session_socket(launch.run).string();
  plan.words = launch.prefix;
  plan.words.insert(plan.words.end(), {launch.program.string(), "--root", launch.storage.string(), "--runroot",
                                       launch.run.string()});
  // With limits of either kind Podman makes its cgroups directly as folders, not by asking systemd
  // for them.
  if (!launch.prefix.empty() || !launch.cgroup_procs.empty()) {
    plan.words.insert(plan.words.end(), {"--cgroup-manager", "cgroupfs"});
  }
  plan.words.insert(plan.words.end(), {"system", "service", "--time", std::to_string(launch.idle_seconds),
                                       "unix://" + plan.socket});
  plan.cgroup_procs = launch.cgroup_procs.string();
  for (std::string& word : plan.words) plan.argv.push_back(word.data());
  plan.argv.push_back(nullptr);
  plan.supervisor_pid = (launch.run / kSupervisorPid).string();
  plan.service_pid = (launch.run / kServicePid).string();
  plan.end_tmp = (launch.run / "ended.tmp").string();
  plan.end = (launch.run / kEnd).string();
  // Removed before the fork, so that the record of an earlier run is not read as the end or the
  // process of this one.
  for (const std::string_view stale : {kEnd, kRequested, kServicePid, kSupervisorPid}) {
    std::error_code ignored;
    std::filesystem::remove(launch.run / stale, ignored);
  }
  ::unlink(plan.socket.c_str());

  const pid_t first = ::fork();
  if (first < 0) return std::unexpected(os_failure("CreateSession", errno));
  if (first == 0) {
    // A session of its own, and a second fork, so the supervisor is nobody's child here.
    ::setsid();
    const pid_t supervisor = ::fork();
    if (supervisor == 0) supervise(plan);
    ::_exit(supervisor < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  // Success says that the supervisor was forked, not that the service runs: a failed exec shows up
  // later as "exit 127" in the end record. The errno of the second fork stays in the child, so
  // EAGAIN stands for it.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::unexpected(os_failure("CreateSession", EAGAIN));
  return {};
}

std::optional<std::string> service_reason(std::string_view stderr_tail) {
  constexpr std::string_view kBlank = " \t\r\n";
  // Trailing blanks go first, so the line taken is one with text: "a\nb\n\n" gives "b".
  const std::size_t last = stderr_tail.find_last_not_of(kBlank);
  if (last == std::string_view::npos) return std::nullopt;
  stderr_tail = stderr_tail.substr(0, last + 1);
  const std::size_t newline = stderr_tail.rfind('\n');
  const std::string_view line = newline == std::string_view::npos ? stderr_tail : stderr_tail.substr(newline + 1);
  if (auto message = log_record_message(line)) return message;
  return std::string(line);
}

std::optional<ServiceEnd> read_service_end(const std::filesystem::path& run) {
  std::ifstream in(run / kEnd, std::ios::binary);
  if (!in) return std::nullopt;
  ServiceEnd end;
  std::string word;
  if (!(in >> word >> end.code)) return std::nullopt;
  end.exited = word == "exit";
  // Skips the newline after the code, which would otherwise begin the tail.
  in.get();
  end.stderr_tail.assign(std::istreambuf_iterator<char>(in), {});
  if (end.stderr_tail.size() > kStderrTail) end.stderr_tail.erase(0, end.stderr_tail.size() - kStderrTail);
  std::error_code ignored;
  end.requested = std::filesystem::exists(run / kRequested, ignored);
  return end;
}

std::optional<pid_t> supervisor_pid(const std::filesystem::path& run) {
  const auto pid = read_number_file(run / kSupervisorPid);
  if (!pid) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

std::optional<pid_t> service_pid(const std::filesystem::path& run) {
  const auto pid = read_number_file(run / kServicePid);
  if (!pid) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

std::expected<void, EngineError> signal_service_end(const std::filesystem::path& run) {
  const auto pid = service_pid(run);
  if (!pid) return std::unexpected(os_failure("Terminate", ESRCH));
  // The mark goes down before the signal: the supervisor may record the end at once, and
  // read_service_end would then report a requested end as one nobody asked for.
  std::ofstream(run / kRequested) << "1\n";
  if (::kill(*pid, SIGTERM) != 0) return std::unexpected(os_failure("Terminate", errno));
  return {};
}

}  // namespace vexa::containers
