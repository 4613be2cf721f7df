// The kitty keyboard watch and its process query.
#include "host/shells/kitty_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <asio/posix/stream_descriptor.hpp>
#include <asio/use_awaitable.hpp>

#include <cerrno>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include "base/unique_fd.h"
#include "session/async.h"

namespace vexa::host::shells {

namespace {

struct ProcessStat {
  pid_t parent = 0;
  bool ended = false;  // a zombie, waiting for its parent to reap it
};

// The state and parent id from /proc/<pid>/stat; the name field may hold ")" and blanks, so the
// fields are read after its last ")".
std::optional<ProcessStat> stat_of(const char* pid_name) {
  const std::string path = std::string("/proc/") + pid_name + "/stat";
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  char buffer[512];
  const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
  if (n <= 0) return std::nullopt;
  const std::string_view stat(buffer, static_cast<std::size_t>(n));
  const std::size_t paren = stat.rfind(')');
  // ") S 123 ..."
  if (paren == std::string_view::npos || paren + 4 >= stat.size()) return std::nullopt;
  const std::string_view rest = stat.substr(paren + 4);
  ProcessStat out;
  out.ended = stat[paren + 2] == 'Z';
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), out.parent);
  if (error != std::errc{}) return std::nullopt;
  return out;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::expected<std::vector<pid_t>, int> child_processes(pid_t pid) {
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return std::unexpected(errno);
  std::vector<pid_t> children;
  while (const dirent* entry = ::readdir(proc.get())) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    // A process that ended during the walk, or ended and waits to be reaped, is gone.
    const std::optional<ProcessStat> stat = stat_of(entry->d_name);
    if (!stat || stat->parent != pid || stat->ended) continue;
    pid_t child = 0;
    const std::string_view name(entry->d_name);
    if (std::from_chars(name.data(), name.data() + name.size(), child).ec == std::errc{}) {
      children.push_back(child);
    }
  }
  return children;
}

namespace {

// An epoll set that turns readable once any of the processes has ended, with the pidfds it
// watches (closing one takes it out of the set). ESRCH: one has ended already.
struct ProcessEnds {
  base::UniqueFd set;
  std::vector<base::UniqueFd> pidfds;
};

std::expected<ProcessEnds, int> watch_ends(const std::vector<pid_t>& pids) {
  ProcessEnds out{base::UniqueFd(::epoll_create1(EPOLL_CLOEXEC)), {}};
  if (!out.set) return std::unexpected(errno);
  for (const pid_t pid : pids) {
    base::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd) return std::unexpected(errno);
    epoll_event event{};
    event.events = EPOLLIN;
    if (::epoll_ctl(out.set.get(), EPOLL_CTL_ADD, pidfd.get(), &event) != 0) return std::unexpected(errno);
    out.pidfds.push_back(std::move(pidfd));
  }
  return out;
}

// Whether the shell is left alone: false when the reader stopped first.
asio::awaitable<bool> shell_alone(KittyWatchState& s) {
  for (;;) {
    const auto children = child_processes(s.pid);
    // Without /proc the end of a child cannot be told: this request is given up.
    if (!children) co_return false;
    if (children->empty()) co_return true;
    auto ends = watch_ends(*children);
    if (!ends && ends.error() == ESRCH) continue;
    if (!ends) co_return false;
    asio::posix::stream_descriptor watched(co_await asio::this_coro::executor, ends->set.release());
    auto ended = [&watched]() -> asio::awaitable<void> {
      co_await watched.async_wait(asio::posix::stream_descriptor::wait_read, asio::use_awaitable);
    };
    // Further requests while a child runs join this one.
    const auto outcome = co_await session::race(s.requests.receive(), ended());
    if (outcome.index() == 0 && !std::get<0>(outcome)) co_return false;
  }
}

}  // namespace

asio::awaitable<void> kitty_mode_watch(KittyWatchState s) {
  static constexpr std::uint8_t kPop[] = {0x1B, '[', '<', '9', '9', 'u'};
  for (;;) {
    if (!co_await s.requests.receive()) co_return;
    if (!co_await shell_alone(s)) continue;
    while (s.requests.try_receive()) {
    }
    std::optional<session::QueueSender<session::OutputChunk>> output = s.output.lock();
    if (!output) co_return;
    if (!co_await output->send(session::OutputChunk(std::begin(kPop), std::end(kPop)))) co_return;
    session::notify_output(s.notifier);
  }
}

}  // namespace vexa::host::shells
