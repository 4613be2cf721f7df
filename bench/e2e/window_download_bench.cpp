// One 1 GiB download from the remote folder page of the real window, beside OpenSSH's `sftp -b`
// `get` of the same file from the same loopback sshd, in interleaved rounds (rounds.h). The
// window runs under Xvfb with a saved server; the keys open its Files page, the row's Download
// and the folder picker. A round of ours lasts from the picker's Return until the local file
// has its size and the program holds it open no more. `--quick` uses 64 MiB and two rounds;
// `--program=PATH` times another build of the program (one that opens the applet of
// VEXA_TEST_APPLET over its first tab), to set two builds side by side.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/testing/app_window.h"
#include "../rounds.h"
#include "ssh_client/testing/random_file.h"
#include "ssh_client/testing/sshd.h"

namespace {

using namespace vexa;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Whether the process holds a descriptor on the file.
bool holds_open(int pid, const fs::path& file) {
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& fd : fs::directory_iterator(fds, error)) {
    std::error_code unreadable;
    if (fs::read_symlink(fd.path(), unreadable) == file) return true;
  }
  return false;
}

class WindowDownload : protected host::testing::AppWindow {
 public:
  WindowDownload(test_support::Sshd& server, const fs::path& served, std::size_t size)
      : server_(server), size_(size), remote_(served / "big.bin") {
    test_support::write_random_file(remote_, size, 42);
    fs::create_directories(dir_ / ".ssh");
    std::ofstream(dir_ / ".ssh" / "config") << server.config_entry("box");
    std::ofstream(dir_ / ".ssh" / "known_hosts") << server.known_hosts_line() << "\n";
    std::ofstream(known_hosts_) << server.known_hosts_line() << "\n";
    fs::create_directories(got_);
  }

  // Starts the window on the servers page and opens the server's files; false when it did not.
  bool open_files(const std::string& program) {
    if (!launch(program, {"SHELL=/bin/sh", "VEXA_TEST_APPLET=1"})) return false;
    wait_for_still_screen();
    key("Down");
    key("shift+F10");  // Terminal, Files, Port Forwarding
    key("Down");
    key("Down");
    key("Return");
    wait_for_still_screen();
    key("Down");  // the focus from ".." to the big file's row, where it stays
    return true;
  }

  // Seconds of one download through the window, negative when it failed.
  double ours() {
    const fs::path local = got_ / remote_.filename();
    fs::remove(local);
    key("shift+F10");  // Copy Path, Download, ...
    key("Down");
    key("Down");
    key("Return");
    if (!wait_until([&] {
          const std::string active = xdotool({"getactivewindow"});
          return !active.empty() && active.substr(0, active.find('\n')) != window_;
        })) {
      keep_screenshot("window_download_no_picker");
      std::fprintf(stderr, "the folder picker never showed\n%s\n", vexa_->take_err().c_str());
      return -1;
    }
    wait_for_still_screen();
    key("ctrl+l");
    type(got_.string() + "/");
    const auto start = Clock::now();
    key("Return");
    const bool done = wait_until(
        [&] {
          std::error_code error;
          return fs::file_size(local, error) == size_ && !error && !holds_open(vexa_->pid(), local);
        },
        std::chrono::minutes(3));
    const double taken = std::chrono::duration<double>(Clock::now() - start).count();
    if (!done) {
      keep_screenshot("window_download_stuck");
      std::fprintf(stderr, "the download never finished\n%s\n", vexa_->take_err().c_str());
      return -1;
    }
    fs::remove(local);
    return taken;
  }

  // Seconds of OpenSSH's `sftp -b` get of the same file, negative when it failed.
  double openssh() {
    const fs::path local = dir_ / "openssh-copy";
    const fs::path batch = dir_ / "batch";
    std::ofstream(batch) << "get " << remote_.string() << " " << local.string() << "\n";
    const std::string line = "sftp -q -b " + batch.string() + " -F /dev/null -o UserKnownHostsFile=" +
                             known_hosts_.string() + " -o StrictHostKeyChecking=yes -o BatchMode=yes -i " +
                             server_.client_key().string() + " -P " + std::to_string(server_.port()) +
                             " root@127.0.0.1 >/dev/null 2>&1";
    const auto start = Clock::now();
    const int status = std::system(line.c_str());
    const double taken = std::chrono::duration<double>(Clock::now() - start).count();
    std::error_code error;
    const bool whole = fs::file_size(local, error) == size_ && !error;
    fs::remove(local);
    return status == 0 && whole ? taken : -1;
  }

 private:
  test_support::Sshd& server_;
  std::size_t size_;
  fs::path remote_;
  fs::path got_ = dir_ / "got";
  fs::path known_hosts_ = dir_ / "openssh_known_hosts";
};

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  std::string program = VEXA_APPLET_DEMO;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    if (std::strncmp(argv[i], "--program=", 10) == 0) program = argv[i] + 10;
  }
  const std::size_t size = quick ? (64u << 20) : (1u << 30);
  test_support::TempDir served;
  test_support::SshdOptions options;
  options.extra = {"ForceCommand internal-sftp -d " + served.path().string()};
  test_support::Sshd server(options);
  if (!server.running()) {
    std::fprintf(stderr, "sshd did not start\n%s\n", server.log().c_str());
    return 1;
  }
  WindowDownload window(server, served.path(), size);
  if (!window.open_files(program)) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  const double megabytes = static_cast<double>(size) / 1e6;
  const auto rate = [&](double taken) { return taken > 0 ? megabytes / taken : 0; };
  const int rounds = quick ? 2 : 5;
  std::printf("# %d rounds of each copy\n", rounds);
  bench::compare(std::string("sftp.download_") + (quick ? "64m" : "1g") + ".window.vs_sftp", rounds,
                 [&] { return rate(window.ours()); }, [&] { return rate(window.openssh()); });
  return 0;
}
