#include "base/testing/process_tree.h"

#include <signal.h>

#include <chrono>
#include <map>
#include <set>

#include "base/testing/wait_until.h"

namespace vexa::test_support {

namespace {

bool ended(const base::ProcessRecord& process) { return process.state == 'Z' || process.state == 'X'; }

}  // namespace

std::vector<pid_t> descendants(const std::vector<base::ProcessRecord>& table, pid_t root) {
  std::multimap<pid_t, pid_t> children;
  for (const base::ProcessRecord& process : table) {
    if (!ended(process)) children.emplace(process.parent, process.pid);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> next{root};
  while (!next.empty()) {
    const pid_t parent = next.back();
    next.pop_back();
    for (auto [at, end] = children.equal_range(parent); at != end; ++at) {
      found.push_back(at->second);
      next.push_back(at->second);
    }
  }
  return found;
}

void kill_process_tree(pid_t root) {
  // Not 0 or -1: as a group, those are this process's own or every process.
  if (root <= 0) return;
  std::set<pid_t> stopped{root};
  ::kill(root, SIGSTOP);
  // A process told to stop may start another before it does: the walk is done once every one
  // found stands stopped and no new one turned up. One that never stops (held in the kernel)
  // is killed all the same once the limit passes.
  (void)wait_until(
      [&] {
        const auto table = base::list_processes();
        if (!table) return true;
        bool still = true;
        for (const pid_t pid : descendants(*table, root)) {
          if (stopped.insert(pid).second) {
            ::kill(pid, SIGSTOP);
            still = false;
          }
        }
        for (const base::ProcessRecord& process : *table) {
          if (stopped.contains(process.pid) && process.state != 'T' && !ended(process)) still = false;
        }
        return still;
      },
      std::chrono::seconds(5), std::chrono::milliseconds(1));
  for (const pid_t pid : stopped) ::kill(pid, SIGKILL);
  ::kill(-root, SIGKILL);
}

}  // namespace vexa::test_support
