/*
 * Turns the engine's inspection of one container into the flat record its details page draws. The
 * inspection arrives by value, so its strings and lists are moved out, while a label and the
 * restart policy are reduced to a shell and a flag.
 */
#include "machine/container_details.h"

#include "machine/container_job.h"
#include "machine/detail_maps.h"

namespace vexa::machine {

ContainerDetails container_details_from_inspect(containers::ContainerInspect inspect) {
  ContainerDetails details;
  details.memory_limit = inspect.memory_limit;
  details.cpu_limit = inspect.cpu_limit;
  details.id = std::move(inspect.id);
  // The view points into inspect.name, so that string must stay untouched until the copy below;
  // "/web" becomes "web".
  std::string_view name = inspect.name;
  while (name.starts_with('/')) name.remove_prefix(1);
  details.name = std::string(name);
  details.image = std::move(inspect.image);
  details.created = std::move(inspect.created);
  details.status = std::move(inspect.status);
  details.started_at = std::move(inspect.started_at);
  details.finished_at = std::move(inspect.finished_at);
  details.command = std::move(inspect.cmd);
  details.user = std::move(inspect.user);
  details.working_dir = std::move(inspect.working_dir);
  details.ports = std::move(inspect.ports);
  for (containers::ContainerMount& mount : inspect.mounts) {
    const bool volume = mount.kind == "volume";
    // A volume is shown by its name, other mounts by their source; only the string chosen is
    // moved.
    details.mounts.push_back(
        {volume ? std::move(mount.name) : std::move(mount.source), std::move(mount.destination), volume, mount.read_write});
  }
  // One row per network: its IPv4 address, then its IPv6 one.
  details.addresses =
      combined_detail_map(std::move(inspect.ipv4_addresses), std::move(inspect.ipv6_addresses));
  details.cap_add = std::move(inspect.cap_add);
  details.cap_drop = std::move(inspect.cap_drop);
  if (const auto it = inspect.labels.find(std::string(kShellLabel)); it != inspect.labels.end()) details.shell = it->second;
  details.exit_code = inspect.exit_code;
  details.running = inspect.running;
  // An empty policy and "no" both mean no restart; any other value sets the flag.
  details.restarts = !inspect.restart_policy.empty() && inspect.restart_policy != "no";
  return details;
}

}  // namespace vexa::machine
