// MachineSnapshot: the machine as the containers pages draw it: its state, its disk, and its
// containers, images, volumes and networks as rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "containers/limits_outcome.h"
#include "machine/machine_ini.h"

namespace vexa::containers {
struct ContainerSummary;
}  // namespace vexa::containers

namespace vexa::machine {

struct ContainerDetails;  // machine/container_details.h

enum class ContainerRowState : std::uint8_t { Created = 0, Running = 1, Exited = 2, Unknown = 3 };

struct ContainerRow {
  std::string id;
  std::string name;
  std::string image;
  std::optional<std::string> status;
  std::optional<std::int32_t> exit_code;
  std::uint64_t created = 0;
  std::int64_t started = 0;  // seconds since 1970; 0 when it never started
  std::int64_t exited = 0;   // seconds since 1970; 0 when it never exited
  ContainerRowState state = ContainerRowState::Unknown;
  friend bool operator==(const ContainerRow&, const ContainerRow&) = default;
};

struct ImageRow {
  std::string id;
  std::optional<std::string> name;
  std::uint64_t size = 0;
  std::uint64_t created = 0;
  friend bool operator==(const ImageRow&, const ImageRow&) = default;
};

struct VolumeRow {
  std::string name;
  std::string driver;
  friend bool operator==(const VolumeRow&, const VolumeRow&) = default;
};

struct NetworkRow {
  std::string name;
  std::string driver;
  std::vector<std::string> subnets;
  bool internal = false;
  bool enable_ipv6 = false;
  friend bool operator==(const NetworkRow&, const NetworkRow&) = default;
};

struct MachineDiskUsage {
  std::uint64_t used = 0;
  std::uint64_t free = 0;
  std::uint64_t total = 0;
  friend bool operator==(const MachineDiskUsage&, const MachineDiskUsage&) = default;
};

namespace machine_states {
struct NotCreated {
  friend bool operator==(const NotCreated&, const NotCreated&) = default;
};
struct Stopped {
  // Present when the machine's service ended unasked since a session was last held: its
  // message, when it gave one.
  std::optional<std::optional<std::string>> unexpected_end;
  friend bool operator==(const Stopped&, const Stopped&) = default;
};
struct Running {
  friend bool operator==(const Running&, const Running&) = default;
};
}  // namespace machine_states
using MachineState = std::variant<machine_states::NotCreated, machine_states::Stopped, machine_states::Running>;

struct MachineSnapshot {
  std::optional<MachineDiskUsage> disk;
  std::vector<ContainerRow> containers;
  std::vector<ImageRow> images;
  std::vector<VolumeRow> volumes;
  std::vector<NetworkRow> networks;
  MachineIniRecord settings_file;
  MachineState state = machine_states::NotCreated{};
  // What came of the running service's processor and memory limits at its start.
  std::optional<containers::LimitsOutcome> limits;
  bool busy = false;  // another process is changing the machine

  // Out of line, so that a unit holding a snapshot does not build its state's variant again.
  MachineSnapshot();
  MachineSnapshot(const MachineSnapshot&);
  MachineSnapshot(MachineSnapshot&&) noexcept;
  MachineSnapshot& operator=(const MachineSnapshot&);
  MachineSnapshot& operator=(MachineSnapshot&&) noexcept;
  ~MachineSnapshot();
};

[[nodiscard]] ContainerRow container_row_from_summary(containers::ContainerSummary summary);
// The row as the container's details leave it (after a stop): their state and exit code; the
// status text, which only a listing writes, goes until the next one.
[[nodiscard]] ContainerRow container_row_with(ContainerRow row, const ContainerDetails& details);

}  // namespace vexa::machine
