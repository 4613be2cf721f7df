// Container jobs: what a page asks the container machine to do (ContainerJob) and the new
// container's request. What comes back is in machine/job_outcome.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

}  // namespace vexa::machine
