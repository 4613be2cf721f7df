// The kitty keyboard watch and its process query.
#include "host/shells/kitty_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/unique_fd.h"
#include "session/async.h"

namespace vexa::host::shells {

namespace {

// The parent id from /proc/<pid>/stat; the name field may hold ")" and blanks, so the fields
// are read after its last ")".
std::optional<pid_t> parent_of(const char* pid_name) {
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
  pid_t parent = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parent);
  if (error != std::errc{}) return std::nullopt;
  return parent;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::expected<bool, int> has_child_processes(pid_t pid) {
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return std::unexpected(errno);
  while (const dirent* entry = ::readdir(proc.get())) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    // A process that ended during the walk is simply gone.
    if (parent_of(entry->d_name) == pid) return true;
  }
  return false;
}

asio::awaitable<void> kitty_mode_watch(KittyWatchState s) {
  static constexpr std::uint8_t kPop[] = {0x1B, '[', '<', '9', '9', 'u'};
  for (;;) {
    co_await session::sleep_for(std::chrono::milliseconds(250));
    std::optional<session::QueueSender<session::OutputChunk>> output = s.output.lock();
    if (!output) co_return;
    if (!s.kitty_mode->load()) continue;
    const auto children = has_child_processes(s.pid);
    // An unreadable /proc counts as "a child may still run": ask again next round.
    if (!children || *children) continue;
    s.kitty_mode->store(false);
    if (!co_await output->send(session::OutputChunk(std::begin(kPop), std::end(kPop)))) co_return;
    session::notify_output(s.notifier);
  }
}

}  // namespace vexa::host::shells
