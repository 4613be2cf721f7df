// Keeping a session's service, and what it starts, inside the machine's processor and memory
// limits. The limits sit on a cgroup v2 folder T of the user's own: a systemd user scope where a
// user manager runs (systemd-run --user --scope, delegated to the user), else a folder made
// beside this process's own cgroup. The service runs in T/service, so T holds no process itself
// and its children may have controllers; containers are made with T as their cgroup parent. The
// limits are written when the service starts: changed settings apply at its next start.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "containers/limits_outcome.h"

namespace vexa::containers {

inline constexpr std::string_view kCgroupMount = "/sys/fs/cgroup";

struct ServiceLimits {
  std::uint32_t processors = 1;
  std::uint64_t memory_mb = 2048;
  friend bool operator==(const ServiceLimits&, const ServiceLimits&) = default;
};

namespace limit_roads {
struct Scope {
  std::filesystem::path systemd_run;
  friend bool operator==(const Scope&, const Scope&) = default;
};
// T is made in `parent` (a folder below the mount); `enable` says that the parent's
// cgroup.subtree_control lacks cpu or memory, which are then switched on there first.
struct Folder {
  std::filesystem::path parent;
  bool enable = false;
  friend bool operator==(const Folder&, const Folder&) = default;
};
struct None {
  LimitsGap gap = LimitsGap::NoCgroup;
  friend bool operator==(const None&, const None&) = default;
};
}  // namespace limit_roads
using LimitRoad = std::variant<limit_roads::Scope, limit_roads::Folder, limit_roads::None>;

// What the choice is made from.
struct CgroupView {
  std::optional<std::filesystem::path> systemd_run;  // present when a user manager runs to ask
  std::string proc_self_cgroup;   // the text of /proc/self/cgroup
  std::filesystem::path mount{kCgroupMount};
  std::function<bool(const std::filesystem::path&)> writable;  // may this user write the file or folder
};

// The cgroup v2 path of a /proc/PID/cgroup text (its "0::" line); none without one.
[[nodiscard]] std::optional<std::string> unified_cgroup_path(std::string_view text);
// Whether a cgroup.controllers or cgroup.subtree_control text names both cpu and memory.
[[nodiscard]] bool names_cpu_and_memory(std::string_view controllers);

[[nodiscard]] std::string cpu_max_text(std::uint32_t processors);
[[nodiscard]] std::string memory_max_text(std::uint64_t memory_mb);

// The scope where a user manager runs; else a folder beside this process's cgroup (in it, for
// the root cgroup, which alone may hold processes and give controllers at once); else none.
[[nodiscard]] LimitRoad choose_limit_road(const CgroupView& view);
// This process's view: /proc/self/cgroup, /sys/fs/cgroup, and the user manager's sockets.
[[nodiscard]] CgroupView this_process_cgroup_view();

// What the service's start does for its limits.
struct LimitPlan {
  std::vector<std::string> prefix;  // words run before the service's own (systemd-run)
  std::filesystem::path join;       // the cgroup.procs the service joins before it runs
  std::optional<LimitsGap> gap;     // why the service runs without limits
};
// Makes the folder road's T (named `name` in its parent) with the limits; for the scope, the
// words that ask systemd-run for it.
[[nodiscard]] LimitPlan plan_limits(const LimitRoad& road, std::string_view name, const ServiceLimits& limits);

// Whether the process runs that program now (systemd-run has handed over to it).
[[nodiscard]] bool runs_program(pid_t pid, const std::filesystem::path& program);

// Once a scope's service runs: moves it from the scope's cgroup T into T/service and gives T's
// children the controllers.
[[nodiscard]] std::expected<void, LimitsGap> settle_in_scope(pid_t service, const std::filesystem::path& mount);

// Whether the process runs in T/service of a T whose cpu.max and memory.max are the limits.
[[nodiscard]] LimitsOutcome held_limits(pid_t service, const std::filesystem::path& mount, const ServiceLimits& limits);

// The outcome recorded in the run folder for every instance that attaches; none without a record.
void write_limits_outcome(const std::filesystem::path& run, const LimitsOutcome& outcome);
[[nodiscard]] std::optional<LimitsOutcome> read_limits_outcome(const std::filesystem::path& run);

}  // namespace vexa::containers
