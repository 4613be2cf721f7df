// The container machine's own settings file, "vexa-machine.ini": flat key=value lines that tell
// what the running machine was started with and the disk size it was made with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/machine_settings.h"

namespace vexa::machine {

struct MachineIniRecord {
  // Of the settings only processors, memory, idle time, network and GPU are stored; read back,
  // the others have their defaults.
  std::optional<MachineSettings> containers;
  std::optional<std::uint32_t> made_disk_gb;  // never 0
  friend bool operator==(const MachineIniRecord&, const MachineIniRecord&) = default;
};

[[nodiscard]] MachineIniRecord parse_machine_ini(std::string_view text);
[[nodiscard]] std::string write_machine_ini(const MachineIniRecord& record);

}  // namespace vexa::machine
