// The container engine client against a real Podman service (rootful, runc, vfs storage; the
// test fixture starts it in a temporary folder and removes it at the end):
// - a non-terminal command streaming 256 MiB through exec, beside Podman's own remote client
//   running the same command in the same run;
// - listing 200 containers, beside curl on the same socket;
// - reading a 1 MiB details answer (Podman's shape, adapted, then read by the rules);
// - the process's peak memory while a command writes 1 GiB to its output.
// `--quick` uses small sizes.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/testing/commands.h"
#include "containers/container_json.h"
#include "containers/podman_shapes.h"
#include "containers/testing/podman_service.h"

namespace {

using namespace vexa::containers;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(std::string_view key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
      return std::stol(line.substr(key.size() + 1));
    }
  }
  return 0;
}

// Runs a shell command; its wall time in seconds, or a negative number when it failed.
double timed_shell(const std::string& command) {
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds_since(start) : -1;
}

// A real details answer grown to the size with environment entries and labels.
std::string inspect_text_of(std::size_t bytes, const std::string& real) {
  auto tree = json::parse_tree(real).value_or(json::Value::object());
  auto& env = tree["Config"]["Env"];
  if (!env.is_array()) env = json::Value::array();
  std::size_t size = real.size();
  for (int i = 0; size < bytes; ++i) {
    env.push_back("VARIABLE_" + std::to_string(i) + "=" + std::string(200, 'v'));
    tree["Config"]["Labels"]["label." + std::to_string(i)] = std::string(100, 'l');
    size += 340;
  }
  return tree.dump();
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::size_t stream_bytes = quick ? (16u << 20) : (256u << 20);
  const int list_count = quick ? 20 : 200;
  const std::size_t flood_bytes = quick ? (64u << 20) : (1u << 30);

  testing::PodmanService podman;
  if (!podman.running()) {
    std::fprintf(stderr, "podman: %s\n", podman.failure().c_str());
    return 1;
  }
  auto& session = podman.session();
  auto runner = session.create_container(testing::busybox({"sleep", "1000000"}));
  if (!runner || !runner->start()) {
    std::fprintf(stderr, "the runner container did not start\n");
    return 1;
  }
  std::printf("# containers bench: %zu MiB exec stream, %d containers listed, 1 MiB details, %zu MiB flood\n",
              stream_bytes >> 20, list_count, flood_bytes >> 20);

  const std::string count = std::to_string(stream_bytes);
  const ExecRequest stream_command{{"head", "-c", count, "/dev/zero"}, {}, {}, {}};
  auto start = Clock::now();
  const auto streamed = runner->exec(stream_command, {600, 0});
  const double ours = seconds_since(start);
  const std::string remote = "podman --remote --url unix://" + session.socket().string() + " exec " + runner->id() +
                             " head -c " + count + " /dev/zero > /dev/null";
  const double theirs = timed_shell(remote);
  std::printf("containers.exec_stream.mb_s %.1f\n", streamed ? (stream_bytes / 1e6) / ours : 0.0);
  std::printf("containers.exec_stream.podman_mb_s %.1f\n", theirs > 0 ? (stream_bytes / 1e6) / theirs : 0.0);

  for (int i = 0; i < list_count; ++i) (void)session.create_container(testing::busybox({"true"}));
  const int rounds = 10;
  double best_ours = 1e9, best_curl = 1e9;
  for (int round = 0; round < rounds; ++round) {
    start = Clock::now();
    const auto list = session.list_containers(true);
    if (list && static_cast<int>(list->size()) >= list_count) best_ours = std::min(best_ours, seconds_since(start));
    const std::string curl_time = vexa::test_support::run_command(
        "curl -s -o /dev/null -w '%{time_total}' --unix-socket " + session.socket().string() +
        " 'http://d/v1.40/containers/json?all=true'");
    best_curl = std::min(best_curl, std::atof(curl_time.c_str()));
  }
  std::printf("containers.list_%d.ms %.2f\n", list_count, best_ours * 1e3);
  std::printf("containers.list_%d.curl_ms %.2f\n", list_count, best_curl * 1e3);

  const auto real = podman.curl("/v1.40/containers/" + runner->id() + "/json?size=false");
  const std::string big = inspect_text_of(1u << 20, real);
  const int reads = quick ? 20 : 200;
  start = Clock::now();
  std::size_t read_ok = 0;
  for (int i = 0; i < reads; ++i) {
    auto tree = json::parse_tree(big);
    if (!tree) continue;
    adapt_podman_inspect(*tree);
    read_ok += container_inspect_from_tree(*tree).has_value();
  }
  const double inspect_seconds = seconds_since(start);
  std::printf("containers.inspect_1mb.mb_s %.1f\n",
              read_ok == static_cast<std::size_t>(reads) ? (big.size() * reads / 1e6) / inspect_seconds : 0.0);

  const long before = status_kib("VmRSS");
  std::ofstream("/proc/self/clear_refs") << "5";
  const auto flood = runner->exec({{"head", "-c", std::to_string(flood_bytes), "/dev/zero"}, {}, {}, {}}, {600, 0});
  const long peak = status_kib("VmHWM");
  std::printf("containers.exec_flood.peak_mb %.1f\n", flood ? std::max(0L, peak - before) / 1024.0 : -1.0);
  return streamed && flood ? 0 : 1;
}
