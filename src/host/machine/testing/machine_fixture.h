// Tests of the container machine: a real Podman service for the fixture's own images and a
// local registry (the machine pulls busybox from it), HOME and the XDG folders in a temporary
// folder, and helper processes that act as further instances of the program.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "containers/testing/podman_service.h"
#include "base/testing/peer_process.h"
#include "base/testing/temp_dir.h"

namespace vexa::host::machine::testing {

// The busybox image as the machine fetches it (mapped to the local registry).
inline constexpr std::string_view kRegistryBusybox = "quay.io/vexa-test/busybox:1";

class MachineFixture {
 public:
  MachineFixture();
  ~MachineFixture();
  MachineFixture(const MachineFixture&) = delete;
  MachineFixture& operator=(const MachineFixture&) = delete;

  // Why the fixture cannot run (empty when it can).
  [[nodiscard]] const std::string& failure() const { return failure_; }
  [[nodiscard]] const std::filesystem::path& home() const { return home_.path(); }

  // Creates the machine under its lock, as the Machine tab does.
  [[nodiscard]] bool create_machine();
  // Whether the machine's service answers (without joining its users).
  [[nodiscard]] static bool machine_running();
  // Starts a busybox container kept running, fetched from the registry first; its id, or why
  // Podman could not run it.
  [[nodiscard]] std::expected<std::string, std::string> start_busybox(
      const std::vector<std::string>& command = {"sleep", "infinity"},
      std::vector<std::pair<std::string, std::string>> labels = {});

 private:
  containers::testing::PodmanService podman_{true};
  test_support::TempDir home_;
  std::optional<test_support::CleanupOnDeath> cleanup_;
  std::string failure_;
};

// An instance of the helper program (VEXA_MACHINE_HELPER) talking in lines.
class HelperProcess {
 public:
  explicit HelperProcess(const std::vector<std::string>& arguments);
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // The next line it writes, without its "\n"; none when the time ran out or it ended.
  [[nodiscard]] std::optional<std::string> read_line(std::chrono::milliseconds limit = std::chrono::seconds(60));
  void send_line(const std::string& line);
  void kill_now();
  // Its exit status (or 128 + signal); it stays unreaped until the object goes.
  int wait();
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffered_;
  std::optional<int> status_;
};

}  // namespace vexa::host::machine::testing
