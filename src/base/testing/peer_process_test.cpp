// Stopping peers leaves none of their processes behind: what a peer left in its own group, and,
// for a tree, what it started in sessions of their own.
#include "base/testing/peer_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "base/process_table.h"
#include "base/testing/process_tree.h"
#include "base/testing/wait_until.h"

namespace vexa::test_support {
namespace {

using namespace std::chrono_literals;

struct Started {
  pid_t peer = -1;
  pid_t job = -1;  // the process the peer's script printed the id of
};

// A peer running the shell script, which prints the id of a process it started.
Started start_script(const std::string& script) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  Started started;
  started.peer = fork_peer([&] {
    ::dup2(out[1], 1);
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
  });
  ::close(out[1]);
  std::string line;
  char c = 0;
  while (line.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) line += c;
  ::close(out[0]);
  if (!line.empty()) started.job = std::stoi(line);
  return started;
}

std::optional<base::ProcessRecord> live(pid_t pid) {
  const auto table = base::list_processes();
  if (!table) return std::nullopt;
  const auto at = std::ranges::find(*table, pid, &base::ProcessRecord::pid);
  if (at == table->end() || at->state == 'Z') return std::nullopt;
  return *at;
}

TEST(PeerProcessTest, StoppingAPeerTakesWhatItLeftInItsGroup) {
  // The shell ends at the signal; its job does not.
  const Started started = start_script("sleep 300 >/dev/null & echo $!; exec sleep 301");
  ASSERT_GT(started.peer, 0);
  ASSERT_GT(started.job, 0);
  const auto job = live(started.job);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->group, started.peer);
  EXPECT_NE(job->group, ::getpgrp());

  stop_peer(started.peer);
  EXPECT_TRUE(wait_until([&] { return !live(started.job); }, 10s, 10ms)) << "the peer's job outlived it";
}

TEST(PeerProcessTest, KillingATreeTakesTheProcessesInSessionsOfTheirOwn) {
  const Started started = start_script("setsid sleep 300 >/dev/null & echo $!; wait");
  ASSERT_GT(started.peer, 0);
  ASSERT_GT(started.job, 0);
  ASSERT_TRUE(wait_until([&] {
    const auto job = live(started.job);
    return job && job->name == "sleep" && job->group == started.job;
  }, 10s, 10ms)) << "the job got no session of its own";
  const auto table = base::list_processes();
  ASSERT_TRUE(table);
  EXPECT_EQ(descendants(*table, started.peer), std::vector<pid_t>{started.job});

  kill_process_tree(started.peer);
  EXPECT_TRUE(wait_until([&] { return !live(started.job); }, 10s, 10ms)) << "the tree's session outlived it";
  EXPECT_EQ(peer_status(started.peer, 10s), 128 + SIGKILL);
  end_peer_group(started.peer);
}

}  // namespace
}  // namespace vexa::test_support
