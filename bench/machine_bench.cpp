// The container machine against a real Podman service (the machine tests' fixture: a temporary
// HOME, the local registry): the cold start of the machine until its service answers, the
// attach of a second instance to the running machine, a snapshot of 200 containers read
// into the page's rows (with each engine list alone, and warm, beside the compatible container
// list the page read before), `yes` through a shell tab beside Podman's own `exec -t` in a
// pseudo-terminal, and the memory a tab that stops draining adds. Prints `name value` lines.
// `--quick` makes 20 containers and smaller streams.
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/containers_page.h"
#include "containers/engine_call.h"
#include "containers/engine_lists.h"
#include "host/machine/container_job_runner.h"
#include "host/machine/machine_lock.h"
#include "host/machine/machine_session.h"
#include "host/machine/testing/machine_fixture.h"
#include "host/shells/container_terminal.h"

namespace {

using namespace vexa::host::machine;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void type(vexa::session::TransportChannels& tab, std::string_view text) {
  (void)tab.input.try_send(vexa::session::Bytes(text.begin(), text.end()));
}

// Drains the tab until the marker has come; the bytes read.
std::size_t drain_until(vexa::session::TransportChannels& tab, std::string_view marker) {
  std::string tail;
  std::size_t total = 0;
  for (;;) {
    auto chunk = tab.output.try_receive();
    if (!chunk) {
      if (chunk.error() == vexa::session::RecvError::Closed) return total;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    total += chunk->size();
    tail.append(chunk->begin(), chunk->end());
    if (tail.find(marker) != std::string::npos) return total;
    if (tail.size() > 64) tail.erase(0, tail.size() - 64);
  }
}

// A machine snapshot handed to a Containers page as its refresh outcome, and the page's rows and
// status line read from it: the milliseconds of the page's part, or -1 when the snapshot failed.
double snapshot_into_rows(const std::optional<MachineSession>& session) {
  auto taken = machine_snapshot(session);
  if (!taken) return -1;
  const auto start = Clock::now();
  vexa::app::ContainersPage page({});
  vexa::app::AppAction open = page.open_action();
  auto& run = std::get<vexa::app::PageRequest::RunContainerJob>(
      std::get<vexa::app::AppAction::Request>(open.value).request.value);
  std::optional<vexa::app::PageEvent> event = vexa::app::PageEvent{vexa::app::ContainerJobResult{run.request, std::move(*taken)}};
  (void)page.on_task_result(event);
  const std::size_t rows = page.list_items().size();
  const auto subtitle = page.subtitle();
  if (rows == 0 || !subtitle) return -1;
  return ms_since(start);
}

double timed_shell(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return ms_since(start) / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  testing::MachineFixture fixture;
  if (!fixture.failure().empty()) {
    std::fprintf(stderr, "machine_bench: %s\n", fixture.failure().c_str());
    return 1;
  }
  const auto cold = Clock::now();
  if (!fixture.create_machine()) return 1;
  std::printf("machine.start.ms %.1f\n", ms_since(cold));
  {
    auto lock = lock_machine({});
    if (!stop_machine_session()) return 1;
  }
  const auto restart = Clock::now();
  if (!machine_session()) return 1;
  std::printf("machine.restart.ms %.1f\n", ms_since(restart));

  const auto attach = Clock::now();
  const auto attached = attach_machine_session();
  if (!attached || !*attached) return 1;
  std::printf("machine.attach.ms %.1f\n", ms_since(attach));
  // The attach is a ping and a version answer; a ping alone shows what the version costs.
  const auto ping = Clock::now();
  if (!(**attached)->session.state()) return 1;
  std::printf("machine.ping.ms %.1f\n", ms_since(ping));

  const int count = quick ? 20 : 200;
  if (fixture.start_busybox().empty()) return 1;
  for (int i = 1; i < count; ++i) {
    vexa::containers::ContainerSpec spec = vexa::containers::testing::busybox({"true"});
    spec.image = std::string(testing::kRegistryBusybox);
    if (!(**attached)->session.create_container(spec)) return 1;
  }
  // The refresh as the page gets it, read into its rows; then each of the engine's lists alone
  // and the whole again, to show where the time goes.
  const auto snapshot = Clock::now();
  const double rows_ms = snapshot_into_rows(*attached);
  if (rows_ms < 0) return 1;
  std::printf("containers_page.snapshot_%d.ms %.1f\n", count, ms_since(snapshot));
  std::printf("containers_page.rows_%d.ms %.2f\n", count, rows_ms);
  const vexa::containers::EngineSession& engine = (**attached)->session;
  const auto part = [&](const char* name, const auto& call) {
    const auto start = Clock::now();
    (void)call();
    std::printf("containers_page.%s_%d.ms %.1f\n", name, count, ms_since(start));
  };
  part("list_containers", [&] { return engine.list_containers(true); });
  part("list_images", [&] { return engine.list_images(); });
  part("list_volumes", [&] { return engine.list_volumes(); });
  part("list_networks", [&] { return engine.list_networks(); });
  // The page once read the compatible container list; its answer, read into a tree, is timed in
  // the same rounds as Podman's own list and the whole snapshot, so the snapshot as it was is
  // the snapshot less the one list plus the other.
  const vexa::containers::EngineEndpoint endpoint{engine.socket()};
  const auto compatible = [&] {
    auto answer = vexa::containers::engine_call(endpoint, "ListContainers",
                                                vexa::containers::api_request("GET", "/containers/json?all=true"));
    return answer && !nlohmann::json::parse(answer->body, nullptr, false).is_discarded();
  };
  // Reading Podman's answer alone: what of the list is the client's parsing.
  const auto body = vexa::containers::engine_call(endpoint, "ListContainers",
                                                  vexa::containers::podman_api_request("GET", "/containers/json?all=true"));
  if (!body) return 1;
  const auto read_start = Clock::now();
  if (!vexa::containers::read_container_list(body->body, 0)) return 1;
  std::printf("containers_page.read_list_%d.ms %.2f\n", count, ms_since(read_start));
  std::vector<double> again, own, compatible_list, as_before;
  for (int i = 0; i < 7; ++i) {
    const auto start = Clock::now();
    if (snapshot_into_rows(*attached) < 0) return 1;
    again.push_back(ms_since(start));
    const auto listed = Clock::now();
    if (!engine.list_containers(true)) return 1;
    own.push_back(ms_since(listed));
    const auto old_list = Clock::now();
    if (!compatible()) return 1;
    compatible_list.push_back(ms_since(old_list));
    as_before.push_back(again.back() - own.back() + compatible_list.back());
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  std::printf("containers_page.snapshot_%d.warm_ms %.1f\n", count, median(again));
  std::printf("containers_page.snapshot_%d.compatible_list_warm_ms %.1f\n", count, median(as_before));
  std::printf("containers_page.list_containers_%d.warm_ms %.1f\n", count, median(own));
  std::printf("containers_page.list_containers_compatible_%d.warm_ms %.1f\n", count, median(compatible_list));

  const std::string id = fixture.start_busybox();
  if (id.empty()) return 1;
  asio::io_context context;
  auto work = asio::make_work_guard(context);
  std::thread runtime([&context] { context.run(); });
  auto tab = vexa::host::shells::launch_container_terminal(context.get_executor(), 200, 50,
                                                           vexa::host::shells::container_targets::Shell{id, "/bin/sh"});
  type(tab, "echo ready-$((1+1))\r");
  drain_until(tab, "ready-2");
  const std::size_t bytes = quick ? (32u << 20) : (256u << 20);
  const std::string count_text = std::to_string(bytes);
  const auto yes = Clock::now();
  type(tab, "yes | head -c " + count_text + "; echo end-$((2+2))\r");
  drain_until(tab, "end-4");
  const double ours = ms_since(yes) / 1000;
  const std::string podman = "script -qfec \"podman --remote --url unix://" + (**attached)->session.socket().string() +
                             " exec -t " + id + " sh -c 'yes | head -c " + count_text + "'\" /dev/null > /dev/null";
  const double theirs = timed_shell(podman);
  std::printf("container_tab.yes.mb_s %.1f\n", (bytes / 1e6) / ours);
  std::printf("container_tab.yes.podman_mb_s %.1f\n", theirs > 0 ? (bytes / 1e6) / theirs : 0.0);

  // A tab that stops draining: the reader blocks on the full channel, so memory stays put.
  const double before = resident_mb();
  type(tab, "yes\r");
  std::this_thread::sleep_for(std::chrono::seconds(quick ? 2 : 5));
  std::printf("container_tab.blocked_rss.mb %.1f\n", resident_mb() - before);
  (void)tab.stop.send(vexa::session::Unit{});
  tab = {};
  work.reset();
  context.stop();
  runtime.join();
  return 0;
}
