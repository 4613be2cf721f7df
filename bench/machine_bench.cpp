// The container machine against a real Podman service (the machine tests' fixture: a temporary
// HOME, the local registry): the cold start of the machine until its service answers, the
// attach of a second instance to the running machine, and a snapshot of 200 containers read
// into the page's rows. Prints `name value` lines. `--quick` makes 20 containers.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/machine/container_job_runner.h"
#include "host/machine/machine_lock.h"
#include "host/machine/machine_session.h"
#include "host/machine/testing/machine_fixture.h"

namespace {

using namespace vexa::host::machine;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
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
  const auto snapshot = Clock::now();
  const auto taken = machine_snapshot(*attached);
  if (!taken) return 1;
  std::printf("containers_page.snapshot_%d.ms %.1f\n", count, ms_since(snapshot));
  return 0;
}
