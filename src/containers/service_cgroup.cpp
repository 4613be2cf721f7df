/*
 * Turns a processor and memory limit into a cgroup v2 folder T with the service one level below
 * it, then reads back whether that held. this_process_cgroup_view gathers the facts,
 * choose_limit_road picks a road from them, and plan_limits builds T at once for a folder or
 * returns the systemd-run words for a scope. A scope still needs settle_in_scope once the service
 * runs in it, before held_limits can find the service in T/service. The outcome is passed to other
 * instances as one line in the run folder.
 */
#include "containers/service_cgroup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/decimal.h"
#include "base/regular_file.h"
#include "containers/session_service.h"

namespace vexa::containers {

namespace {

using limit_roads::Folder;
using limit_roads::None;
using limit_roads::Scope;

constexpr std::string_view kLimitsRecord = "limits";
constexpr std::string_view kServiceFolder = "service";
// Must stay a slash plus kServiceFolder: held_limits cuts it off a process's path to find T.
constexpr std::string_view kServiceSuffix = "/service";
constexpr std::uint64_t kCpuPeriod = 100'000;

// Cgroup and /proc files, and the run folder's record, are a few lines each.
constexpr std::uint64_t kReadBound = 64 * 1024;

std::optional<std::string> read_text(const std::filesystem::path& path) {
  auto text = base::read_regular_file(path, kReadBound);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// Cgroup files take one write each; a short or failed one did not take.
bool write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The kernel accepts or refuses at the write itself, so the flush has to come before the
  // stream's state is read; left to the destructor, a refusal would go unseen.
  out.flush();
  return static_cast<bool>(out);
}

// A folder already there counts as made, so a T left by an earlier start is taken again and gets
// its limits rewritten.
bool make_folder(const std::filesystem::path& path) { return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

// The mount's folder of a cgroup path ("/" is the mount itself).
std::filesystem::path under_mount(const std::filesystem::path& mount, std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // Joining with an absolute path would drop the mount, hence the stripped slashes: "/a/b" gives
  // mount/a/b.
  return path.empty() ? mount : mount / path;
}

std::optional<std::string> process_cgroup(pid_t pid) {
  const auto text = read_text("/proc/" + std::to_string(pid) + "/cgroup");
  return text ? unified_cgroup_path(*text) : std::nullopt;
}

bool socket_at(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// "max" or "QUOTA PERIOD": whether it allows exactly that many processors.
bool cpu_max_allows(std::string_view text, std::uint32_t processors) {
  text = first_line(text);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return false;
  const auto quota = base::parse_decimal<std::uint64_t>(text.substr(0, space));
  const auto period = base::parse_decimal<std::uint64_t>(text.substr(space + 1));
  // Compares the ratio, so "400000 200000" passes for 2 processors just as "200000 100000" does. A
  // zero period is refused because 0 == n * 0 would hold for any count.
  return quota && period && *period != 0 && *quota == std::uint64_t{processors} * *period;
}

}  // namespace

std::optional<std::string> unified_cgroup_path(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.starts_with("0::/")) continue;
    const std::string_view path = line.substr(3);
    // A cgroup outside this namespace's root shows as a path up through "..".
    if (path == "/.." || path.find("/../") != std::string_view::npos || path.ends_with("/..")) return std::nullopt;
    return std::string(path);
  }
  return std::nullopt;
}

bool names_cpu_and_memory(std::string_view controllers) {
  bool cpu = false;
  bool memory = false;
  std::istringstream words{std::string(controllers)};
  for (std::string word; words >> word;) {
    cpu = cpu || word == "cpu";
    memory = memory || word == "memory";
  }
  return cpu && memory;
}

std::string cpu_max_text(std::uint32_t processors) {
  // Widened first: in 32 bits the product would wrap from 42950 processors on.
  return std::to_string(std::uint64_t{processors} * kCpuPeriod) + " " + std::to_string(kCpuPeriod);
}

std::string memory_max_text(std::uint64_t memory_mb) { return std::to_string(memory_mb << 20); }

LimitRoad choose_limit_road(const CgroupView& view) {
  if (view.systemd_run) return Scope{*view.systemd_run};
  const auto own = unified_cgroup_path(view.proc_self_cgroup);
  if (!own || !read_text(view.mount / "cgroup.controllers")) return None{LimitsGap::NoCgroup};
  // A cgroup that holds processes may not give controllers to its children, so T goes beside
  // this process's cgroup; only the root may do both.
  const std::filesystem::path parent = *own == "/" ? view.mount : under_mount(view.mount, *own).parent_path();
  const auto controllers = read_text(parent / "cgroup.controllers");
  if (!controllers || !names_cpu_and_memory(*controllers)) return None{LimitsGap::NoControllers};
  const auto subtree = read_text(parent / "cgroup.subtree_control");
  // A subtree_control that cannot be read counts as lacking the controllers, which makes its write
  // access a condition below.
  const bool enable = !subtree || !names_cpu_and_memory(*subtree);
  // Making T needs the folder, and moving a process into it needs the cgroup.procs of the common
  // ancestor. subtree_control matters only when something must be switched on there. An unset
  // writable function counts as a no.
  const bool writable = view.writable && view.writable(parent) && view.writable(parent / "cgroup.procs") &&
                        (!enable || view.writable(parent / "cgroup.subtree_control"));
  if (!writable) return None{LimitsGap::NotWritable};
  return Folder{parent, enable};
}

CgroupView this_process_cgroup_view() {
  CgroupView view;
  view.proc_self_cgroup = read_text("/proc/self/cgroup").value_or("");
  view.writable = [](const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return view;
  const std::filesystem::path folder(runtime);
  // systemd-run --user asks the manager over the user bus.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const bool reachable = socket_at(folder / "bus") || (bus != nullptr && bus[0] != '\0');
  // find_on_path may still find no program; systemd_run then stays empty and the choice goes on to
  // the folder road.
  if (reachable && socket_at(folder / "systemd" / "private")) view.systemd_run = find_on_path("systemd-run");
  return view;
}

LimitPlan plan_limits(const LimitRoad& road, std::string_view name, const ServiceLimits& limits) {
  LimitPlan plan;
  if (const auto* none = std::get_if<None>(&road)) {
    plan.gap = none->gap;
    return plan;
  }
  if (const auto* scope = std::get_if<Scope>(&road)) {
    // 100 percent is one processor, so 3 processors become CPUQuota=300%. The closing "--" keeps
    // systemd-run from reading the service's own options.
    plan.prefix = {scope->systemd_run.string(),
                   "--user",
                   "--scope",
                   "--quiet",
                   "-p",
                   "Delegate=yes",
                   "-p",
                   "CPUQuota=" + std::to_string(std::uint64_t{limits.processors} * 100) + "%",
                   "-p",
                   "MemoryMax=" + memory_max_text(limits.memory_mb),
                   "--"};
    return plan;
  }
  const auto& folder = std::get<Folder>(road);
  const std::filesystem::path top = folder.parent / std::string(name);
  // The chain stops at the first failure, and its order matters. The parent gives the controllers
  // first, since T has cpu.max and memory.max only then; T's own subtree_control is written while
  // T holds no process, as the kernel refuses it otherwise.
  const bool made = (!folder.enable || write_text(folder.parent / "cgroup.subtree_control", "+cpu +memory")) &&
                    make_folder(top) && write_text(top / "cpu.max", cpu_max_text(limits.processors)) &&
                    write_text(top / "memory.max", memory_max_text(limits.memory_mb)) &&
                    write_text(top / "cgroup.subtree_control", "+cpu +memory") && make_folder(top / kServiceFolder);
  if (!made) {
    plan.gap = LimitsGap::NotMade;
    return plan;
  }
  plan.join = top / kServiceFolder / "cgroup.procs";
  return plan;
}

bool runs_program(pid_t pid, const std::filesystem::path& program) {
  std::error_code error;
  // Compares the files, not their names, so a link to the program matches too; a process that is
  // gone gives an error and so false.
  return std::filesystem::equivalent("/proc/" + std::to_string(pid) + "/exe", program, error) && !error;
}

std::expected<void, LimitsGap> settle_in_scope(pid_t service, const std::filesystem::path& mount) {
  const auto scope = process_cgroup(service);
  if (!scope) return std::unexpected(LimitsGap::NotHeld);
  // T is wherever the service sits now, so this must run once: called again, it would find
  // T/service and build a second level below it.
  const std::filesystem::path top = under_mount(mount, *scope);
  const bool settled = make_folder(top / kServiceFolder) &&
                       write_text(top / kServiceFolder / "cgroup.procs", std::to_string(service)) &&
                       write_text(top / "cgroup.subtree_control", "+cpu +memory");
  if (!settled) return std::unexpected(LimitsGap::NotMade);
  return {};
}

LimitsOutcome held_limits(pid_t service, const std::filesystem::path& mount, const ServiceLimits& limits) {
  const auto path = process_cgroup(service);
  if (!path || !path->ends_with(kServiceSuffix)) return std::unexpected(LimitsGap::NotHeld);
  // "/a/x/service" gives "/a/x". "/service" gives an empty text, which under_mount reads as the
  // mount and the return turns into "/", a form read_limits_outcome accepts.
  const std::string top = path->substr(0, path->size() - kServiceSuffix.size());
  const auto cpu = read_text(under_mount(mount, top) / "cpu.max");
  const auto memory = read_text(under_mount(mount, top) / "memory.max");
  if (!cpu || !memory || !cpu_max_allows(*cpu, limits.processors) ||
      first_line(*memory) != memory_max_text(limits.memory_mb)) {
    return std::unexpected(LimitsGap::NotHeld);
  }
  return top.empty() ? std::string("/") : top;
}

void write_limits_outcome(const std::filesystem::path& run, const LimitsOutcome& outcome) {
  // The gap goes down as its number, so the order of LimitsGap's values is part of the record's
  // format.
  const std::string line = outcome ? "enforced " + *outcome
                                   : "gap " + std::to_string(static_cast<unsigned>(outcome.error()));
  std::ofstream(run / kLimitsRecord, std::ios::binary | std::ios::trunc) << line << '\n';
}

std::optional<LimitsOutcome> read_limits_outcome(const std::filesystem::path& run) {
  const auto text = read_text(run / kLimitsRecord);
  if (!text) return std::nullopt;
  const std::string_view line = first_line(*text);
  if (line.starts_with("enforced /")) return LimitsOutcome(std::string(line.substr(9)));
  if (!line.starts_with("gap ")) return std::nullopt;
  const auto gap = base::parse_decimal<std::uint8_t>(line.substr(4));
  // Takes NotHeld for the highest value; a gap numbered above it would read as no record.
  if (!gap || *gap > static_cast<std::uint8_t>(LimitsGap::NotHeld)) return std::nullopt;
  return LimitsOutcome(std::unexpect, static_cast<LimitsGap>(*gap));
}

}  // namespace vexa::containers
