// Forward throughput against a local sshd: one large download through a local forward and
// through the SOCKS5 proxy, each beside OpenSSH's own `ssh -L` and `ssh -D` to the same server,
// in interleaved rounds (the machine may be busy: the ratio of each round counts, its median is
// printed with the spread of the rounds); and many parallel 1 MiB transfers through one local
// forward, checked by checksum. Python's http.server is the far end and curl the client.
// `--quick` uses a small file, fewer rounds and fewer connections.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/runtime_thread.h"
#include "base/testing/peer_process.h"
#include "base/testing/temp_dir.h"
#include "rounds.h"
#include "ssh_client/testing/http_server.h"
#include "ssh_client/testing/random_file.h"
#include "ssh_client/testing/sshd.h"
#include "transport/ssh_services.h"

namespace {

using namespace vexa;
using namespace std::chrono_literals;
using test_support::run_command;

// MB/s of one curl download (curl's own average), 0 when it failed.
double download_mb_s(const std::string& curl_options, const std::string& url) {
  const std::string out = run_command("curl -s -o /dev/null -w '%{speed_download} %{http_code}' --max-time 300 " +
                                      curl_options + " " + url);
  std::istringstream in(out);
  double bytes_per_second = 0;
  int code = 0;
  in >> bytes_per_second >> code;
  return code == 200 ? bytes_per_second / 1e6 : 0;
}

bool wait_connectable(std::uint16_t port) {
  for (int i = 0; i < 500; ++i) {
    if (test_support::connectable(port)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// OpenSSH's client with one forwarding option, until dropped.
class OpenSshClient {
 public:
  OpenSshClient(const test_support::Sshd& server, const std::filesystem::path& known_hosts, const std::string& option) {
    const std::string port = std::to_string(server.port());
    const std::string key = server.client_key().string();
    const std::string hosts = "UserKnownHostsFile=" + known_hosts.string();
    pid_ = test_support::fork_peer([&] {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execlp("ssh", "ssh", "-N", "-F", "/dev/null", "-o", hosts.c_str(), "-o", "StrictHostKeyChecking=yes", "-o",
               "BatchMode=yes", "-i", key.c_str(), "-p", port.c_str(), option.c_str(), "root@127.0.0.1", nullptr);
    });
  }
  ~OpenSshClient() { test_support::stop_peer(pid_); }

 private:
  pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  // Each figure is out as soon as it is measured, whatever happens to the run after it.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::size_t big = quick ? (16u << 20) : (512u << 20);
  const int parallel = quick ? 20 : 200;

  test_support::Sshd server;
  test_support::TempDir home;
  test_support::TempDir site;
  const auto ssh_dir = home.path() / ".ssh";
  std::filesystem::create_directories(ssh_dir);
  std::ofstream(ssh_dir / "config") << "Host box\n  HostName 127.0.0.1\n  Port " << server.port()
                                    << "\n  User root\n  IdentityFile " << server.client_key().string()
                                    << "\n  IdentitiesOnly yes\n";
  std::ofstream(ssh_dir / "known_hosts") << server.known_hosts_line() << "\n";
  test_support::write_random_file(site.path() / "big.bin", big, 42);
  test_support::write_random_file(site.path() / "small.bin", 1 << 20, 42);
  test_support::HttpServer http(site.path());
  const std::string big_url = "http://127.0.0.1:" + std::to_string(http.port()) + "/big.bin";

  auto services = transport::SshServices::create_with_home(home.path(), "root", nullptr);
  auto& forwards = services->forwards();
  const std::uint64_t server_id = ssh_client::server_id_of("box");
  const std::uint16_t local = test_support::free_port();
  const std::uint16_t proxy = test_support::free_port();
  const auto local_id = forwards.save_forward({0, server_id, transport::ForwardKind::Local, local,
                                               transport::ForwardDestination{"127.0.0.1", http.port()}, "", false});
  const auto proxy_id =
      forwards.save_forward({0, server_id, transport::ForwardKind::Proxy, proxy, std::nullopt, "", false});
  if (!local_id || !proxy_id || !forwards.start_forward(*local_id) || !forwards.start_forward(*proxy_id) ||
      !wait_connectable(local) || !wait_connectable(proxy)) {
    std::fprintf(stderr, "forwards did not start\n");
    return 1;
  }

  const int rounds = quick ? 2 : 5;
  std::printf("# forward bench: %zu MiB download, %d rounds, %d parallel 1 MiB transfers\n", big >> 20, rounds,
              parallel);
  const std::uint16_t openssh_local = test_support::free_port();
  const std::uint16_t openssh_proxy = test_support::free_port();
  OpenSshClient local_client(server, ssh_dir / "known_hosts",
                             "-L" + std::to_string(openssh_local) + ":127.0.0.1:" + std::to_string(http.port()));
  OpenSshClient proxy_client(server, ssh_dir / "known_hosts", "-D" + std::to_string(openssh_proxy));
  if (!wait_connectable(openssh_local) || !wait_connectable(openssh_proxy)) {
    std::fprintf(stderr, "OpenSSH's forwards did not start\n");
    return 1;
  }
  const auto through_local = [&](std::uint16_t port) {
    return [&, port] { return download_mb_s("", "http://127.0.0.1:" + std::to_string(port) + "/big.bin"); };
  };
  const auto through_socks = [&](std::uint16_t port) {
    return [&, port] { return download_mb_s("--socks5-hostname 127.0.0.1:" + std::to_string(port), big_url); };
  };
  bench::compare("forward.local", rounds, through_local(local), through_local(openssh_local));
  bench::compare("forward.socks", rounds, through_socks(proxy), through_socks(openssh_proxy));

  const std::string expected = run_command("sha256sum < '" + (site.path() / "small.bin").string() + "'");
  const auto start = std::chrono::steady_clock::now();
  const std::string sums =
      run_command("seq " + std::to_string(parallel) + " | xargs -P " + std::to_string(parallel) +
                  " -I{} sh -c 'curl -s --max-time 120 http://127.0.0.1:" + std::to_string(local) +
                  "/small.bin | sha256sum'");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::istringstream lines(sums);
  std::string line;
  int intact = 0;
  while (std::getline(lines, line)) intact += (line + "\n") == expected;
  std::printf("forward.local.parallel_%d.intact %d\n", parallel, intact);
  std::printf("forward.local.parallel_%d.seconds %.2f\n", parallel, seconds);
  // The forwards' threads call libssh and OpenSSL until they end; the process's exit handlers
  // free OpenSSL's state under them.
  (void)forwards.stop_forward(*local_id);
  (void)forwards.stop_forward(*proxy_id);
  services.reset();
  if (!base::wait_for_runtime_threads(30s)) {
    std::printf("# the forward thread was still running 30 s after its forwards stopped\n");
    return 1;
  }
  return intact == parallel ? 0 : 1;
}
