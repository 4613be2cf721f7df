// A folder of 5,000 small files in a few folders, downloaded and uploaded by the transfer loop
// over one session on a local sshd (its internal SFTP), beside OpenSSH's `sftp -b` doing
// `get -r` and `put -r` of the same tree on the same server, in interleaved rounds. Prints
// "name value" lines: each way's seconds, OpenSSH's, and ours over OpenSSH's (the median of the
// rounds). `--quick` takes one round.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/fake_time_source.h"
#include "rounds.h"
#include "sftp_peer.h"
#include "transport/remote_files_loop.h"
#include "transport/testing/sftp_server.h"

namespace {

using namespace vexa;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 500;
constexpr std::size_t kFiles = static_cast<std::size_t>(kFolders) * kFilesPerFolder;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Files of 100 bytes to 4 KiB, a few in a folder of their own at the top.
void make_tree(const fs::path& root) {
  std::string bytes(4096, 'x');
  for (int folder = 0; folder < kFolders; ++folder) {
    const fs::path dir = folder == 0 ? root : root / ("folder-" + std::to_string(folder));
    fs::create_directories(dir);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      const int fd = ::open((dir / ("file-" + std::to_string(file))).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) continue;
      (void)!::write(fd, bytes.data(), 100 + static_cast<std::size_t>(file * 37 % 4000));
      ::close(fd);
    }
  }
}

std::size_t files_below(const fs::path& root) {
  std::size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) count += e.is_regular_file() ? 1 : 0;
  return count;
}

// One job run by the transfer loop as a worker runs it; true when it was done.
bool run_job(transport::RemoteFilesSession& session, const transport::TransferJob& job) {
  const auto clock = base::clock_new(std::make_shared<base::FakeTimeSource>());
  auto shared = std::make_shared<transport::TransferList>();
  auto entry = transport::new_transfer_entry(1, std::make_shared<transport::TransferServer>(), job, clock);
  transport::TransferJobHandle handle([] {}, 1, shared, entry.cancel, entry.answer, clock);
  shared->entries.push_back(std::move(entry));
  transport::TransferLoopState state{session, handle, transport::posix_local_files()};
  return transport::remote_files_session_loop(state, job) ==
         transport::TransferOutcome{transport::transfer_outcomes::Done{}};
}

// Seconds of the copy into `made` (absent before, removed after), negative when it failed or
// did not make the whole tree.
double timed(const fs::path& made, const std::function<double()>& copy) {
  const double taken = copy();
  const bool whole = fs::exists(made) && files_below(made) == kFiles;
  fs::remove_all(made);
  return whole ? taken : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int rounds = quick ? 1 : 3;

  test_support::SftpServer server;
  auto opened = bench::open_sftp_peer(server);
  if (!opened) return 1;
  auto& session = *opened;

  test_support::TempDir local;
  const fs::path remote_tree = server.files() / "tree";
  const fs::path local_tree = local.path() / "tree";
  make_tree(remote_tree);
  make_tree(local_tree);
  const fs::path known_hosts = local.path() / "known_hosts";
  std::ofstream(known_hosts) << server.sshd().known_hosts_line() << "\n";
  auto selected = session.stat_path(remote_tree.string(), {});
  if (!selected || !*selected) {
    std::fprintf(stderr, "the tree cannot be read on the server\n");
    return 1;
  }
  const fs::path down = local.path() / "down";
  const fs::path up = server.files() / "up";
  fs::create_directory(down);
  fs::create_directory(up);

  const auto ours_down = [&] {
    return timed(down / "tree", [&] {
      const auto start = Clock::now();
      const bool done = run_job(session, transport::transfer_jobs::Download{{**selected}, down.string(), "down"});
      return done ? seconds_since(start) : -1;
    });
  };
  const auto openssh_down = [&] {
    return timed(down / "tree", [&] {
      return bench::openssh_sftp(server, known_hosts, "get -r " + remote_tree.string() + " " + down.string() + "/");
    });
  };
  const auto ours_up = [&] {
    return timed(up / "tree", [&] {
      const auto start = Clock::now();
      const bool done = run_job(session, transport::transfer_jobs::UploadFolder{local_tree.string(), "tree", up.string()});
      return done ? seconds_since(start) : -1;
    });
  };
  const auto openssh_up = [&] {
    return timed(up / "tree", [&] {
      return bench::openssh_sftp(server, known_hosts, "put -r " + local_tree.string() + " " + up.string() + "/");
    });
  };

  const auto compare = [&](const std::string& way, const std::function<double()>& ours,
                           const std::function<double()>& openssh) {
    std::vector<double> our_rounds, their_rounds, ratios;
    for (int round = 0; round < rounds; ++round) {
      const bool ours_first = round % 2 == 0;
      const double first = ours_first ? ours() : openssh();
      const double second = ours_first ? openssh() : ours();
      const double our = ours_first ? first : second;
      const double their = ours_first ? second : first;
      std::printf("# %s round %d: %.2f s, sftp %.2f s\n", way.c_str(), round + 1, our, their);
      std::fflush(stdout);
      if (our < 0 || their < 0) {
        std::fprintf(stderr, "a %s copy failed\n", way.c_str());
        return false;
      }
      our_rounds.push_back(our);
      their_rounds.push_back(their);
      ratios.push_back(our / their);
    }
    const std::string name = "sftp.tree_5000." + way;
    bench::print_rounds(name + ".s", our_rounds);
    bench::print_rounds(name + ".sftp_s", their_rounds);
    bench::print_rounds(name + ".vs_sftp", ratios);
    return true;
  };
  const bool done = compare("down", ours_down, openssh_down) && compare("up", ours_up, openssh_up);
  return done ? 0 : 1;
}
