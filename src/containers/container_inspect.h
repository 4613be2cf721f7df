// ContainerInspect: the client's record of one container, made from the details answer.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "containers/engine_error.h"

namespace vexa::containers {

inline constexpr std::string_view kBadDetails = "a container's details";

struct PortBinding {
  std::uint16_t container_port = 0;
  std::string protocol;
  std::string host_ip;  // may be empty
  std::uint16_t host_port = 0;
  friend bool operator==(const PortBinding&, const PortBinding&) = default;
};

struct ContainerMount {
  std::string kind;
  std::string name;
  std::string source;
  std::string destination;
  bool read_write = false;
  friend bool operator==(const ContainerMount&, const ContainerMount&) = default;
};

struct ContainerInspect {
  std::string id;
  std::string name;
  std::string image;
  std::string created;
  std::string status;
  bool running = false;
  std::int32_t exit_code = 0;
  std::string started_at;
  std::string finished_at;
  std::optional<std::string> health;
  std::optional<std::int64_t> memory_limit;
  std::optional<double> cpu_limit;
  std::optional<std::int64_t> writable_size;
  std::string restart_policy;
  std::vector<std::string> cap_add;
  std::vector<std::string> cap_drop;
  std::vector<std::string> env;
  std::vector<std::string> cmd;
  std::vector<std::string> entrypoint;
  std::string user;
  std::string working_dir;
  std::map<std::string, std::string> labels;
  std::vector<PortBinding> ports;
  std::vector<ContainerMount> mounts;
  std::map<std::string, std::string> ipv4_addresses;
  std::map<std::string, std::string> ipv6_addresses;
};

// The details answer in the record's own shape; any reading failure is BadAnswer
// "a container's details".
[[nodiscard]] std::expected<ContainerInspect, EngineError> parse_container_inspect(std::string_view text);

// A port number written as text: an optional "+", then decimal digits (leading zeros allowed),
// at most 65535.
[[nodiscard]] std::optional<std::uint16_t> parse_port_text(std::string_view text);

}  // namespace vexa::containers
