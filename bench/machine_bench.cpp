// The container machine against a real Podman service (the machine tests' fixture: a temporary
// HOME, the local registry): the cold start of the machine until its service answers, the
// attach of a second instance to the running machine, a snapshot of 200 containers read
// into the page's rows (with each engine list alone, and warm, beside the compatible container
// list the page read before), `yes` through a shell tab beside Podman's own `exec -t` in a
// pseudo-terminal, and the memory a tab that stops draining adds. Prints `name value` lines.
// `--quick` makes 20 containers and smaller streams. A peer that fails or stops answering ends
// the bench with a line on standard error that says which step.
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/containers/containers_page.h"
#include "app/model/page_event.h"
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

int fail(const std::string& step) {
  std::fprintf(stderr, "machine_bench: %s\n", step.c_str());
  return 1;
}

// The step's result, or within the limit the bench ends with a line that says so: a call into
// a peer that hangs cannot be left, and the fixture's watchers remove what the bench made.
template <typename Step>
auto within(std::chrono::seconds limit, const char* late, Step step) -> decltype(step()) {
  std::packaged_task<decltype(step())()> task(std::move(step));
  auto result = task.get_future();
  std::thread(std::move(task)).detach();
  if (result.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "machine_bench: %s within %lld s\n", late,
                 static_cast<long long>(limit.count()));
    std::_Exit(1);
  }
  return result.get();
}

// Drains the tab until the marker has come: the bytes read, or nothing when the tab closed or
// the marker did not come within the limit.
std::optional<std::size_t> drain_until(vexa::session::TransportChannels& tab,
                                       std::string_view marker, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  std::string tail;
  std::size_t total = 0;
  for (;;) {
    auto chunk = tab.output.try_receive();
    if (!chunk) {
      if (chunk.error() == vexa::session::RecvError::Closed || Clock::now() > deadline)
        return std::nullopt;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    total += chunk->size();
    tail.append(chunk->begin(), chunk->end());
    if (tail.find(marker) != std::string::npos) return total;
    if (tail.size() > 64) tail.erase(0, tail.size() - 64);
  }
}

// The system's time for the page's ages; it reads no local time.
struct SystemTime final : vexa::base::SystemTimeSource {
  vexa::base::LocalDateTime local_now() const noexcept override { return {}; }
};

// A machine snapshot handed to a Containers page as its refresh outcome, and the page's rows and
// status line read from it: the milliseconds of the page's part, or -1 when the snapshot failed.
double snapshot_into_rows(const std::optional<MachineSession>& session) {
  auto taken = machine_snapshot(session);
  if (!taken) return -1;
  const auto start = Clock::now();
  vexa::app::ContainersPage page(vexa::app::ContainersPageSetup{
      {}, {}, {}, {}, vexa::base::clock_new(std::make_shared<SystemTime>()), {}});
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
  if (std::system(("timeout 120 " + command).c_str()) != 0) return -1;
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
  if (!fixture.create_machine()) return fail("the machine could not be created");
  std::printf("machine.start.ms %.1f\n", ms_since(cold));
  {
    auto lock = lock_machine({});
    if (!stop_machine_session()) return fail("the machine did not stop");
  }
  const auto restart = Clock::now();
  if (!machine_session()) return fail("the machine did not start again");
  std::printf("machine.restart.ms %.1f\n", ms_since(restart));

  const auto attach = Clock::now();
  const auto attached = attach_machine_session();
  if (!attached || !*attached) return fail("a second instance could not attach to the machine");
  std::printf("machine.attach.ms %.1f\n", ms_since(attach));
  // The attach is a ping and a version answer; a ping alone shows what the version costs.
  const auto ping = Clock::now();
  if (!(**attached)->session.state()) return fail("the machine did not answer a ping");
  std::printf("machine.ping.ms %.1f\n", ms_since(ping));

  const int count = quick ? 20 : 200;
  // A runtime that hangs holds the start call for the client's whole request limit, and the
  // teardown as long again; so the first start has half a minute at most.
  const auto first =
      within(std::chrono::seconds(30), "Podman did not start a container (its runtime hangs)",
             [&] { return fixture.start_busybox(); });
  if (!first) return fail("Podman could not run a container: " + first.error());
  for (int i = 1; i < count; ++i) {
    vexa::containers::ContainerSpec spec = vexa::containers::testing::busybox({"true"});
    spec.image = std::string(testing::kRegistryBusybox);
    if (!(**attached)->session.create_container(spec))
      return fail("a container could not be created");
  }
  // The refresh as the page gets it, read into its rows; then each of the engine's lists alone
  // and the whole again, to show where the time goes.
  const auto snapshot = Clock::now();
  const double rows_ms = snapshot_into_rows(*attached);
  if (rows_ms < 0) return fail("the snapshot did not reach the page");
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
  if (!body) return fail("the container list could not be read");
  const auto read_start = Clock::now();
  if (!vexa::containers::read_container_list(body->body, 0))
    return fail("the container list did not parse");
  std::printf("containers_page.read_list_%d.ms %.2f\n", count, ms_since(read_start));
  std::vector<double> again, own, compatible_list, as_before;
  for (int i = 0; i < 7; ++i) {
    const auto start = Clock::now();
    if (snapshot_into_rows(*attached) < 0) return fail("the snapshot did not reach the page");
    again.push_back(ms_since(start));
    const auto listed = Clock::now();
    if (!engine.list_containers(true)) return fail("the containers could not be listed");
    own.push_back(ms_since(listed));
    const auto old_list = Clock::now();
    if (!compatible()) return fail("the compatible container list could not be read");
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

  const auto started = fixture.start_busybox();
  if (!started) return fail("Podman could not run a container: " + started.error());
  const std::string& id = *started;
  asio::io_context context;
  auto work = asio::make_work_guard(context);
  std::thread runtime([&context] { context.run(); });
  auto tab = vexa::host::shells::launch_container_terminal(context.get_executor(), 200, 50,
                                                           vexa::host::shells::container_targets::Shell{id, "/bin/sh"});
  const auto stop_tab = [&] {
    (void)tab.stop.send(vexa::session::Unit{});
    tab = {};
    work.reset();
    context.stop();
    runtime.join();
  };
  type(tab, "echo ready-$((1+1))\r");
  if (!drain_until(tab, "ready-2", std::chrono::seconds(60))) {
    stop_tab();
    return fail("the container tab's shell did not answer within 60 s");
  }
  // The pseudo-terminal road of the engine is slow on some machines: the stream's size is what the
  // tab moves in about three seconds (half a second with --quick), measured on a first MiB.
  const auto stream = [&](std::size_t bytes) -> double {
    const auto start = Clock::now();
    type(tab, "yes | head -c " + std::to_string(bytes) + "; echo end-$((2+2))\r");
    if (!drain_until(tab, "end-4", std::chrono::seconds(120))) return -1;
    return ms_since(start) / 1000;
  };
  const double probe = stream(1u << 20);
  const double budget = quick ? 0.5 : 3.0;
  const std::size_t bytes =
      probe <= 0 ? 0
                 : std::clamp<std::size_t>(static_cast<std::size_t>((1u << 20) * budget / probe),
                                           1u << 20, 256u << 20);
  const double ours = bytes == 0 ? -1 : stream(bytes);
  if (ours <= 0) {
    stop_tab();
    return fail("the container tab's stream did not end within 120 s");
  }
  const std::string count_text = std::to_string(bytes);
  const std::string podman = "script -qfec \"podman --remote --url unix://" + (**attached)->session.socket().string() +
                             " exec -t " + id + " sh -c 'yes | head -c " + count_text + "'\" /dev/null > /dev/null";
  const double theirs = timed_shell(podman);
  std::printf("container_tab.yes.bytes %zu\n", bytes);
  std::printf("container_tab.yes.mb_s %.1f\n", (bytes / 1e6) / ours);
  std::printf("container_tab.yes.podman_mb_s %.1f\n", theirs > 0 ? (bytes / 1e6) / theirs : 0.0);

  // A tab that stops draining: the reader blocks on the full channel, so memory stays put.
  const double before = resident_mb();
  type(tab, "yes\r");
  std::this_thread::sleep_for(std::chrono::seconds(quick ? 2 : 5));
  std::printf("container_tab.blocked_rss.mb %.1f\n", resident_mb() - before);
  stop_tab();
  return 0;
}
