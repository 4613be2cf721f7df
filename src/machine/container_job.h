// Container jobs: what a page asks the container machine to do (ContainerJob), what comes back
// on the UI thread under the job's request id (JobOutcome: stages and lines on the way, then
// exactly one final outcome), and the records the pages draw (MachineSnapshot, ContainerDetails).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "machine/container_error.h"
#include "machine/machine_ini.h"
#include "containers/container_inspect.h"
#include "containers/container_usage.h"
#include "containers/engine_lists.h"
#include "containers/limits_outcome.h"

namespace vexa::containers {
struct ContainerSpec;
}  // namespace vexa::containers

namespace vexa::machine {

// The label that names, on a container kept running for shells, the shell its tabs start.
inline constexpr std::string_view kShellLabel = "net.wyst.vexa.shell";

struct PortRequest {
  std::optional<std::uint16_t> host_port;  // none: any free port
  std::uint16_t container_port = 0;
  std::uint8_t protocol = 0;  // 0 TCP, 1 UDP
  bool public_port = false;   // every network, else this computer only
};

struct FolderRequest {
  std::filesystem::path host_folder;
  std::string container_path;
  bool writable = false;
};

struct VolumeRequest {
  std::string name;
  std::string container_path;
  bool writable = false;
};

struct NewContainerRequest {
  std::optional<std::uint64_t> memory_limit;  // bytes
  std::optional<double> processor_limit;
  std::string image;
  std::vector<PortRequest> ports;
  std::vector<FolderRequest> folders;
  std::vector<VolumeRequest> volumes;
  std::vector<std::string> variables;  // NAME=VALUE
  std::vector<std::string> cap_add;
  std::vector<std::string> cap_drop;
  std::optional<std::string> name;
  std::optional<std::string> shell;
  std::optional<std::string> user;
  std::optional<std::string> working_dir;
  std::optional<std::string> network;
  bool keep_running = false;
  bool restart = false;
};

struct ImagePreset {
  std::string_view display_name;
  std::string_view reference;
  std::string_view default_shell;
};
// The images offered before any is on the machine, in the order offered.
[[nodiscard]] std::span<const ImagePreset> image_presets();
// The preset's shell for an image reference, "/bin/bash" for any other image.
[[nodiscard]] std::string_view image_preset_shell(std::string_view reference);
// The preset's name for an image reference, else the reference itself.
[[nodiscard]] std::string_view image_preset_name(std::string_view reference);

[[nodiscard]] containers::ContainerSpec build_container_spec(const NewContainerRequest& request);

namespace jobs {
struct Refresh { bool start = false; };
struct Inspect { std::string id; };
struct Stats { std::string id; };
struct Start { std::string id; };
struct Stop { std::string id; };
struct Restart { std::string id; };
struct Kill { std::string id; std::uint8_t signal = 2; };  // 0 HUP, 1 INT, 2 TERM, 3 KILL
struct Delete { std::string id; };
struct DeleteImage { std::string name; bool force = false; };
struct CreateVolume { std::string name; };
struct DeleteVolume { std::string name; };
struct CreateNetwork { std::string name; bool internal = false; bool enable_ipv6 = false; };
struct DeleteNetwork { std::string name; };
struct CreateContainer { std::shared_ptr<const NewContainerRequest> request; };
struct BuildImage {
  std::filesystem::path folder;
  std::string name;
  std::vector<std::string> build_args;  // NAME=VALUE
  std::optional<std::string> dockerfile;
  bool no_cache = false;
  bool pull = false;
};
struct CreateMachine {};
struct StopMachine {};
struct RestartMachine {};
struct DeleteMachine {};
struct Sizes {};
}  // namespace jobs

using ContainerJob =
    std::variant<jobs::Refresh, jobs::Inspect, jobs::Stats, jobs::Start, jobs::Stop, jobs::Restart, jobs::Kill,
                 jobs::Delete, jobs::DeleteImage, jobs::CreateVolume, jobs::DeleteVolume, jobs::CreateNetwork,
                 jobs::DeleteNetwork, jobs::CreateContainer, jobs::BuildImage, jobs::CreateMachine,
                 jobs::StopMachine, jobs::RestartMachine, jobs::DeleteMachine, jobs::Sizes>;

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
};

struct DetailMount {
  std::string source;
  std::string destination;
  bool is_volume = false;
  bool read_write = false;
  friend bool operator==(const DetailMount&, const DetailMount&) = default;
};

struct ContainerDetails {
  std::optional<std::int64_t> memory_limit;
  std::optional<double> cpu_limit;
  std::string id;
  std::string name;
  std::string image;
  std::string created;
  std::string status;
  std::string started_at;
  std::string finished_at;
  std::vector<std::string> command;
  std::string user;
  std::string working_dir;
  std::vector<containers::PortBinding> ports;
  std::vector<DetailMount> mounts;
  std::vector<std::pair<std::string, std::string>> addresses;
  std::vector<std::string> cap_add;
  std::vector<std::string> cap_drop;
  std::optional<std::string> shell;
  std::int32_t exit_code = 0;
  bool running = false;
  bool restarts = false;
};

struct ContainerSize {
  std::string id;
  std::int64_t size = 0;
  friend bool operator==(const ContainerSize&, const ContainerSize&) = default;
};

enum class JobStage : std::uint32_t {
  Busy = 0,         // another process holds the machine; the job waits
  MachineReady = 1,  // the machine is being made ready
  Fetching = 2,
  Unpacking = 3,
  Creating = 4,
  Starting = 5,
  Stopping = 6,  // a container is being stopped
};

namespace outcomes {
struct Snapshot { std::shared_ptr<const MachineSnapshot> snapshot; };
struct Details { std::shared_ptr<const ContainerDetails> details; };
struct Usage { containers::ContainerUsage usage; };
struct Stage { JobStage stage = JobStage::Busy; float fraction = 0; };
struct LayerStatus { std::optional<std::string> layer; std::string status; };
struct OutputLine { std::string line; };
struct Sizes { std::vector<ContainerSize> sizes; };
struct Created { std::string id; };
struct Done {};
struct Failed { ContainerError error; };
}  // namespace outcomes

using JobOutcome = std::variant<outcomes::Snapshot, outcomes::Details, outcomes::Usage, outcomes::Stage,
                                outcomes::LayerStatus, outcomes::OutputLine, outcomes::Sizes, outcomes::Created,
                                outcomes::Done, outcomes::Failed>;

// Whether the outcome ends its job (stages, layer statuses and output lines do not).
[[nodiscard]] bool is_final_outcome(const JobOutcome& outcome);

[[nodiscard]] ContainerRow container_row_from_summary(containers::ContainerSummary summary);
[[nodiscard]] ContainerDetails container_details_from_inspect(containers::ContainerInspect inspect);
// The row as the container's details leave it (after a stop): their state and exit code; the
// status text, which only a listing writes, goes until the next one.
[[nodiscard]] ContainerRow container_row_with(ContainerRow row, const ContainerDetails& details);

}  // namespace vexa::machine
