// Expanding a remote selection into the transfer plan, what a download of a folder does before
// it moves a byte: one selected folder holding 10 top folders of 100 subfolders each, 10 small
// files in every subfolder (1,000 folders, 10,000 files), on a local sshd (its internal SFTP).
// Beside it OpenSSH's client running `find` over the same tree on the same server. The median
// of seven rounds, three with `--quick`. Prints "name value" lines.
//   expand_bench [--quick]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "sftp_peer.h"
#include "transport/remote_files_loop.h"
#include "transport/testing/sftp_server.h"

namespace {

using namespace vexa;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTop = 10;
constexpr int kSub = 100;
constexpr int kFiles = 10;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void make_tree(const fs::path& root) {
  for (int top = 0; top < kTop; ++top) {
    for (int sub = 0; sub < kSub; ++sub) {
      const fs::path folder =
          root / ("top-" + std::to_string(top)) / ("sub-" + std::to_string(sub));
      fs::create_directories(folder);
      for (int file = 0; file < kFiles; ++file) {
        const int fd = ::open((folder / ("file-" + std::to_string(file))).c_str(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
          (void)!::write(fd, "some bytes\n", 11);
          ::close(fd);
        }
      }
    }
  }
}

// Milliseconds of `ssh host find DIR | wc -l` (connect included), negative when it failed or
// counted other than `expected` lines.
double openssh_find_ms(test_support::SftpServer& server, const fs::path& known_hosts,
                       const fs::path& root, long expected) {
  const fs::path counted = server.sshd().dir() / "find-count";
  const std::string line = "ssh -F /dev/null -o UserKnownHostsFile=" + known_hosts.string() +
                           " -o StrictHostKeyChecking=yes -o BatchMode=yes -i " +
                           server.sshd().client_key().string() + " -p " +
                           std::to_string(server.sshd().port()) + " root@127.0.0.1 find " +
                           root.string() + " -type f 2>/dev/null | wc -l >" + counted.string();
  const auto start = Clock::now();
  const int status = std::system(line.c_str());
  const double taken = ms_since(start);
  long lines = 0;
  std::ifstream(counted) >> lines;
  return status == 0 && lines == expected ? taken : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int rounds = quick ? 3 : 7;
  constexpr std::size_t kExpected = static_cast<std::size_t>(kTop) * kSub * kFiles;

  test_support::SftpServer server;
  auto opened = bench::open_sftp_peer(server);
  if (!opened) return 1;
  auto& session = *opened;
  const ssh_client::CancelToken cancel;

  const fs::path root = server.files() / "tree";
  make_tree(root);
  auto selected = session.stat_path(root.string(), cancel);
  if (!selected || !*selected) {
    std::fprintf(stderr, "the tree's folder cannot be read on the server\n");
    return 1;
  }
  const std::vector<ssh_client::RemoteEntry> entries{**selected};

  test_support::TempDir local;
  const auto local_files = transport::posix_local_files();
  std::vector<double> taken;
  for (int round = 0; round < rounds; ++round) {
    // A fresh destination each round, so every round makes its local folders.
    const fs::path destination = local.path() / ("round-" + std::to_string(round));
    fs::create_directory(destination);
    const auto start = Clock::now();
    auto plan =
        transport::plan_download(session, entries, cancel, destination.string(), *local_files);
    taken.push_back(ms_since(start));
    if (!plan) {
      const auto outcome = transport::outcome_of(plan.error());
      const auto* failed = std::get_if<transport::transfer_outcomes::Failed>(&outcome);
      std::fprintf(stderr, "the plan failed: %s\n", failed ? failed->text.c_str() : "canceled");
      return 1;
    }
    if (plan->size() != kExpected) {
      std::fprintf(stderr, "the plan holds %zu files, not %zu\n", plan->size(), kExpected);
      return 1;
    }
  }
  std::printf("expand.tree_10k.ms %.1f\n", median(taken));

  const fs::path known_hosts = local.path() / "known_hosts";
  std::ofstream(known_hosts) << server.sshd().known_hosts_line() << "\n";
  std::vector<double> found;
  for (int round = 0; round < rounds; ++round) {
    const double ms = openssh_find_ms(server, known_hosts, root, static_cast<long>(kExpected));
    if (ms < 0) {
      found.clear();
      break;
    }
    found.push_back(ms);
  }
  std::printf("expand.tree_10k.openssh_find_ms %.1f\n", found.empty() ? 0.0 : median(found));
  fs::remove_all(root);
  return 0;
}
