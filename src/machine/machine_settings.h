// The container machine's settings as the user chose them: its processors, memory, disk,
// idle time, network and DNS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexa::machine {

// A count the container machine may choose itself (none) or that the user fixed.
struct AutoOrNumber {
  std::optional<std::uint32_t> fixed;
  friend bool operator==(const AutoOrNumber&, const AutoOrNumber&) = default;
};

enum class NetworkMode : std::uint8_t { Own = 0, Relayed = 1 };

struct DnsSetting {
  enum class Kind : std::uint8_t { Machine = 0, Computer = 1, Servers = 2 };
  Kind kind = Kind::Machine;
  std::vector<std::string> servers;  // one to three addresses in standard text form
  friend bool operator==(const DnsSetting&, const DnsSetting&) = default;
};

struct MachineSettings {
  AutoOrNumber processors;
  AutoOrNumber memory_mb;
  std::uint32_t disk_gb = 1024;
  std::uint32_t idle_seconds = 30;
  NetworkMode network = NetworkMode::Own;
  DnsSetting dns;
  bool gpu = false;
  bool keep_running = false;
  friend bool operator==(const MachineSettings&, const MachineSettings&) = default;
};

}  // namespace vexa::machine
