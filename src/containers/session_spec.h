// SessionSpec: how the client describes one engine session (a Podman service of its own with
// its own storage): its name, the folder that holds its storage, its DNS choice, two time
// limits and the resources it is given. Processors and memory become the limits of the
// service's cgroup (service_cgroup.h) where one can be had; the network mode is each new
// container's (engine_session.h); without a VM the disk and GPU are checked and kept but not
// enforced; the idle limit becomes the service's --time.
#pragma once

#include <asio/ip/address.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "containers/engine_error.h"

namespace vexa::containers {

namespace dns_choices {
// The engine's own DNS (Podman's: the host's resolver configuration).
struct Machine {
  friend bool operator==(const Machine&, const Machine&) = default;
};
// This computer's DNS servers, looked up when a container is created.
struct Computer {
  friend bool operator==(const Computer&, const Computer&) = default;
};
// The listed servers, one to three once validated.
struct Servers {
  std::vector<asio::ip::address> addresses;
  friend bool operator==(const Servers&, const Servers&) = default;
};
}  // namespace dns_choices

using DnsChoice = std::variant<dns_choices::Machine, dns_choices::Computer, dns_choices::Servers>;

// A session's network modes: each container in a network of its own, or in this computer's.
inline constexpr std::uint8_t kOwnNetwork = 0;
inline constexpr std::uint8_t kSharedNetwork = 1;

struct SessionSpec {
  std::string name;
  std::filesystem::path storage;
  DnsChoice dns = dns_choices::Machine{};
  base::Duration boot_timeout{30, 0};
  base::Duration idle_timeout{30, 0};
  std::uint64_t disk_mb = 1'048'576;
  std::uint32_t processors = 1;
  std::uint32_t memory_mb = 2048;
  std::uint8_t network_mode = kOwnNetwork;
  bool feature_1 = true;
  bool gpu = false;
  bool create_flag_1 = true;
};

// The defaults for a host of that memory (MB) and processor count: processors at least 1,
// memory half the host's (2048 when that is 0, at most 2^32 - 1).
[[nodiscard]] SessionSpec session_spec_defaults(std::string name, std::filesystem::path storage,
                                                std::uint64_t host_memory_mb, std::uint32_t host_processors);

// The rules in order, the first broken one deciding: the name has 1 to 255 UTF-16 units and is
// usable as a folder name; the storage folder is absolute; processors, memory and disk are above
// 0; the start limit is not zero; a server list holds 1 to 3 host addresses, none loopback.
[[nodiscard]] std::expected<void, EngineError> validate_session_spec(const SessionSpec& spec);

// The rule for a server list alone (also for a DNS choice set on an open session).
[[nodiscard]] std::expected<void, EngineError> validate_dns_servers(const std::vector<asio::ip::address>& servers);

// Whether the session's storage ("storage" in the storage folder) is there as a folder.
[[nodiscard]] bool session_storage_exists(const SessionSpec& spec);

// The folder Podman keeps images and containers in.
[[nodiscard]] std::filesystem::path session_storage_folder(const SessionSpec& spec);

}  // namespace vexa::containers
