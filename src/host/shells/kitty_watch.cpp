// The kitty keyboard watch and its process query.
#include "host/shells/kitty_watch.h"

#include <sys/epoll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <asio/posix/stream_descriptor.hpp>
#include <asio/use_awaitable.hpp>

#include <cerrno>

#include "base/process_table.h"
#include "base/unique_fd.h"
#include "session/async.h"

namespace vexa::host::shells {

std::expected<std::vector<pid_t>, int> child_processes(pid_t pid) {
  const auto processes = base::list_processes();
  if (!processes) return std::unexpected(processes.error());
  std::vector<pid_t> children;
  for (const base::ProcessRecord& process : *processes) {
    // One that ended and waits to be reaped is gone.
    if (process.parent == pid && process.state != 'Z') children.push_back(process.pid);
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
