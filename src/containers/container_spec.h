// ContainerSpec: everything the client sends to create a container (image, command,
// environment, ports, host folders and volumes, labels, limits, capabilities, name, user,
// working folder, network, restart), checked rule by rule and turned into the body of the
// creation request.
#pragma once

#include <asio/ip/address.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "containers/engine_error.h"

namespace vexa::containers {

enum class PortProtocol : std::uint8_t { Tcp, Udp };

struct PortSpec {
  std::optional<std::uint16_t> host_port;  // none: any free port
  std::uint16_t container_port = 0;
  PortProtocol protocol = PortProtocol::Tcp;
  asio::ip::address host_address;  // where the host side listens
};

struct FolderMount {
  std::string host_folder;
  std::string container_path;
  bool read_only = false;
};

struct VolumeMount {
  std::string volume;
  std::string container_path;
  bool read_only = false;
};

struct ResourceLimit {
  std::string name;  // "nofile", "nproc", ...
  std::int64_t soft = -1;  // -1: unlimited
  std::int64_t hard = -1;
};

struct ContainerSpec {
  std::optional<std::int64_t> memory_limit;  // bytes
  std::optional<double> processor_limit;     // processors
  std::string image;
  std::vector<std::string> command;
  std::vector<std::string> environment;
  std::vector<PortSpec> ports;
  std::vector<FolderMount> folders;
  std::vector<VolumeMount> volumes;
  std::vector<std::pair<std::string, std::string>> labels;
  std::vector<ResourceLimit> resource_limits;
  std::vector<std::string> capabilities_add;
  std::vector<std::string> capabilities_drop;
  std::optional<std::string> name;
  std::optional<std::string> working_folder;
  std::optional<std::string> user;
  std::optional<std::string> network;
  std::optional<base::Duration> timeout;  // how long a stop waits before it kills
  bool auto_delete = false;
  bool restart = false;
};

// The name rule of volumes (2 to 255 bytes) and networks (1 to 255): an ASCII letter or digit,
// then letters, digits, "_", "." and "-".
[[nodiscard]] bool is_volume_name(std::string_view name);
[[nodiscard]] bool is_network_name(std::string_view name);

}  // namespace vexa::containers
