// LimitsOutcome: whether the machine's processor and memory limits hold on its service
// (containers/service_cgroup.h sets them), and LimitsGap, why they do not.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace vexa::containers {

// Why the limits are not enforced; the value is the line of its reason text.
enum class LimitsGap : std::uint8_t {
  NoCgroup = 0,       // no systemd user manager, and /sys/fs/cgroup is not cgroup v2
  NoControllers = 1,  // the cpu and memory controllers are not given to this cgroup's folder
  NotWritable = 2,    // the user may not write the folder the service's cgroup would go in
  NotMade = 3,        // making the cgroup or writing its limits failed
  NotHeld = 4,        // the service runs, but not in a cgroup that holds the limits
};

// Enforced (its T, as a path below the cgroup mount, "/a/vexa-x"), or why not.
using LimitsOutcome = std::expected<std::string, LimitsGap>;

}  // namespace vexa::containers
