// The peers of a test that is killed die with it, and the folder it left is swept by the next
// test process. A server stopped or killed leaves no process of its connections behind.
#include "ssh_client/testing/sshd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/process_table.h"
#include "base/testing/peer_process.h"
#include "base/testing/process_tree.h"
#include "base/testing/wait_until.h"

namespace vexa::test_support {
namespace {

// The first line the child writes, within the limit.
std::string read_line(int fd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  char c = 0;
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 || ::read(fd, &c, 1) != 1) break;
    line += c;
  }
  return line;
}

// Whether the orphan ended (reaped here, as this process is the subreaper) within the limit.
bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
  return wait_until([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid || ::kill(pid, 0) != 0; }, limit,
                    std::chrono::milliseconds(20));
}

TEST(SshdTest, AKilledTestTakesItsSshdAlongAndItsFolderIsSwept) {
  // Orphans come to this process, so the sshd's end can be waited for.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // The child's folder lies in one of this test's own: tests running beside it sweep the
  // shared temporary folder too, and would take the dead child's folder first.
  TempDir parent;
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const pid_t child = fork_peer([&] {
    ::setenv("TMPDIR", parent.path().c_str(), 1);
    ::dup2(out[1], 1);
    ::execl(VEXA_SSHD_CHILD, VEXA_SSHD_CHILD, static_cast<char*>(nullptr));
  });
  ::close(out[1]);
  ASSERT_GT(child, 0);
  std::istringstream said(read_line(out[0], std::chrono::seconds(30)));
  ::close(out[0]);
  pid_t sshd = 0;
  std::uint16_t port = 0;
  std::filesystem::path folder;
  ASSERT_TRUE(said >> sshd >> port >> folder) << "the child started no sshd";
  ASSERT_TRUE(connectable(port));

  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const bool ended = ends_within(sshd, std::chrono::seconds(10));
  EXPECT_TRUE(ended) << "the sshd outlived its test";
  // A connection the sshd accepted as it was killed (the connect above is one) may have forked
  // its process a moment before: that process holds a copy of the listening socket until its
  // first steps close it, so the port stops answering a little after the sshd's end.
  EXPECT_TRUE(wait_until([&] { return !listening_on(port); }, std::chrono::seconds(10), std::chrono::milliseconds(5)))
      << "the sshd's port still answers";

  ASSERT_TRUE(std::filesystem::exists(folder)) << "nothing was left to sweep";
  sweep_temp_dirs(folder.parent_path());
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the dead test's folder stayed";
  if (!ended) ::kill(sshd, SIGKILL);
}

// A connection's processes (the session's sshd and the command it runs) each get a session of
// their own, out of reach of a signal to the listener's group; while the client holds the
// connection, nothing else ends them. Both ways a server ends must take them.
TEST(SshdTest, AServerStoppedOrKilledLeavesNoProcessOfItsConnectionsBehind) {
  for (const bool killed : {false, true}) {
    std::optional<Sshd> server(std::in_place);
    ASSERT_TRUE(server->running());
    TempDir client_dir;
    const auto known_hosts = client_dir.write("known_hosts", server->known_hosts_line() + "\n");
    const std::string hosts = "UserKnownHostsFile=" + known_hosts.string();
    const std::string port = std::to_string(server->port());
    const std::string key = server->client_key().string();
    const pid_t client = fork_peer([&] {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("ssh", "ssh", "-F", "/dev/null", "-o", hosts.c_str(), "-o", "BatchMode=yes", "-i", key.c_str(),
               "-p", port.c_str(), "root@127.0.0.1", "exec sleep 300", nullptr);
    });
    ASSERT_GT(client, 0);
    const pid_t listener = server->pid();
    const auto live = [](const base::ProcessRecord& process) { return process.state != 'Z'; };
    std::vector<pid_t> serving;
    ASSERT_TRUE(wait_until([&] {
      const auto table = base::list_processes();
      if (!table) return false;
      serving = descendants(*table, listener);
      return std::ranges::any_of(*table, [&](const base::ProcessRecord& process) {
        return live(process) && process.name == "sleep" && std::ranges::find(serving, process.pid) != serving.end();
      });
    }, std::chrono::seconds(30), std::chrono::milliseconds(20))) << "the command never ran";

    if (killed) {
      server->kill();
    } else {
      server.reset();
    }
    const auto left = [&] {
      std::vector<pid_t> found;
      if (const auto table = base::list_processes()) {
        for (const base::ProcessRecord& process : *table) {
          const bool theirs = process.group == listener || std::ranges::find(serving, process.pid) != serving.end();
          if (theirs && live(process)) found.push_back(process.pid);
        }
      }
      return found;
    };
    EXPECT_TRUE(wait_until([&] { return left().empty(); }, std::chrono::seconds(10), std::chrono::milliseconds(20)))
        << (killed ? "killed" : "stopped") << ": " << left().size() << " of the server's processes stayed";
    stop_peer(client);
  }
}

}  // namespace
}  // namespace vexa::test_support
