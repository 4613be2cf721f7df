// Reading the details answer and deriving ContainerInspect from it.
#include "containers/container_inspect.h"
#include "containers/container_json.h"

#include "base/decimal.h"
#include "containers/raw_records.h"

namespace vexa::containers {

namespace json {
// This and the specialisations below pair the service's JSON keys with the members of the raw
// records. The key strings must match the service's spelling exactly, capitals included; the
// member names are free to change.
template <>
struct Fields<RawHealth> {
  static constexpr auto list = std::tuple{Field{"Status", &RawHealth::status}};
};
template <>
struct Fields<RawState> {
  static constexpr auto list =
      std::tuple{Field{"Status", &RawState::status},          Field{"Running", &RawState::running},
                 Field{"ExitCode", &RawState::exit_code},     Field{"StartedAt", &RawState::started_at},
                 Field{"FinishedAt", &RawState::finished_at}, Field{"Health", &RawState::health}};
};
template <>
struct Fields<RawRestartPolicy> {
  static constexpr auto list = std::tuple{Field{"Name", &RawRestartPolicy::name}};
};
template <>
struct Fields<RawHostConfig> {
  static constexpr auto list =
      std::tuple{Field{"Memory", &RawHostConfig::memory}, Field{"NanoCpus", &RawHostConfig::nano_cpus},
                 Field{"RestartPolicy", &RawHostConfig::restart_policy}, Field{"CapAdd", &RawHostConfig::cap_add},
                 Field{"CapDrop", &RawHostConfig::cap_drop}};
};
template <>
struct Fields<RawConfig> {
  static constexpr auto list =
      std::tuple{Field{"Env", &RawConfig::env},   Field{"Cmd", &RawConfig::cmd},
                 Field{"Entrypoint", &RawConfig::entrypoint}, Field{"User", &RawConfig::user},
                 Field{"WorkingDir", &RawConfig::working_dir}, Field{"Labels", &RawConfig::labels}};
};
template <>
struct Fields<RawBinding> {
  // Both values are text in the answer, the port too; published_ports() turns it into a number
  // later.
  static constexpr auto list = std::tuple{Field{"HostIp", &RawBinding::host_ip}, Field{"HostPort", &RawBinding::host_port}};
};
template <>
struct Fields<RawMount> {
  static constexpr auto list =
      std::tuple{Field{"Type", &RawMount::type}, Field{"Name", &RawMount::name}, Field{"Source", &RawMount::source},
                 Field{"Destination", &RawMount::destination}, Field{"ReadWrite", &RawMount::read_write}};
};
template <>
struct Fields<RawEndpointIpam> {
  static constexpr auto list = std::tuple{Field{"IPv6Address", &RawEndpointIpam::ipv6_address}};
};
template <>
struct Fields<RawEndpoint> {
  // The two addresses sit at different depths: IPv4 directly in the endpoint, IPv6 inside its
  // IPAMConfig.
  static constexpr auto list =
      std::tuple{Field{"IPAddress", &RawEndpoint::ip_address}, Field{"IPAMConfig", &RawEndpoint::ipam_config}};
};
template <>
struct Fields<RawNetworkSettings> {
  static constexpr auto list = std::tuple{Field{"Networks", &RawNetworkSettings::networks}};
};
template <>
struct Fields<RawInspect> {
  // The root record, through which the nested ones are reached. Labels can arrive here as well as
  // inside Config, and derive() merges the two.
  static constexpr auto list = std::tuple{
      Field{"Id", &RawInspect::id},
      Field{"Name", &RawInspect::name},
      Field{"Created", &RawInspect::created},
      Field{"Image", &RawInspect::image},
      Field{"State", &RawInspect::state},
      Field{"HostConfig", &RawInspect::host_config},
      Field{"Config", &RawInspect::config},
      Field{"Ports", &RawInspect::ports},
      Field{"Mounts", &RawInspect::mounts},
      Field{"Labels", &RawInspect::labels},
      Field{"NetworkSettings", &RawInspect::network_settings},
      Field{"SizeRw", &RawInspect::size_rw},
  };
};
}  // namespace json

namespace {

// Flattens the port map into one entry per host binding. The key "8080/tcp" with a binding to host
// port "9000" becomes container port 8080, protocol "tcp", host port 9000; a second binding under
// the same key adds a second entry.
std::vector<PortBinding> published_ports(const RawInspect& raw) {
  std::vector<PortBinding> ports;
  for (const auto& [key, bindings] : raw.ports) {
    const std::size_t slash = key.find('/');
    // A port that is exposed but not published has no bindings, and so gives no entry.
    if (slash == std::string::npos || !bindings) continue;
    const auto container_port = parse_port_text(std::string_view(key).substr(0, slash));
    if (!container_port) continue;
    const std::string protocol = key.substr(slash + 1);
    for (const RawBinding& binding : *bindings) {
      const auto host_port = parse_port_text(binding.host_port);
      // Text that is not a port number drops this binding alone; the rest of the details stay
      // usable.
      if (!host_port) continue;
      ports.push_back({*container_port, protocol, binding.host_ip, *host_port});
    }
  }
  return ports;
}

// Consumes the raw record by moving its strings and lists out, so a raw field must not be read
// again after its line here. Along the way it turns the service's "not set" values into empty
// optionals.
ContainerInspect derive(RawInspect&& raw) {
  ContainerInspect out;
  out.id = std::move(raw.id);
  // Strips the leading slashes: "/web" becomes "web". For an empty name or one made only of
  // slashes the search gives npos; the min turns that into the size, so substr returns an empty
  // string instead of throwing.
  out.name = raw.name.substr(std::min(raw.name.find_first_not_of('/'), raw.name.size()));
  out.image = std::move(raw.image);
  out.created = std::move(raw.created);
  out.status = std::move(raw.state.status);
  out.running = raw.state.running;
  out.exit_code = raw.state.exit_code;
  out.started_at = std::move(raw.state.started_at);
  out.finished_at = std::move(raw.state.finished_at);
  // An empty health status is treated like a missing one.
  if (raw.state.health && !raw.state.health->status.empty()) out.health = std::move(raw.state.health->status);
  // Zero or less means that no limit is set.
  if (raw.host_config.memory > 0) out.memory_limit = raw.host_config.memory;
  // The service counts in billionths of a CPU: 1500000000 becomes 1.5.
  if (raw.host_config.nano_cpus > 0) out.cpu_limit = static_cast<double>(raw.host_config.nano_cpus) / 1e9;
  // Unlike the limits above, 0 is a real value here (nothing written yet); only negative sizes are
  // dropped.
  if (raw.size_rw && *raw.size_rw >= 0) out.writable_size = raw.size_rw;
  out.restart_policy = std::move(raw.host_config.restart_policy.name);
  out.cap_add = std::move(raw.host_config.cap_add);
  out.cap_drop = std::move(raw.host_config.cap_drop);
  // A missing list becomes an empty one, so readers of the result cannot tell the two apart. The
  // same goes for the command and the entrypoint.
  out.env = std::move(raw.config.env).value_or(std::vector<std::string>{});
  out.cmd = std::move(raw.config.cmd).value_or(std::vector<std::string>{});
  out.entrypoint = std::move(raw.config.entrypoint).value_or(std::vector<std::string>{});
  out.user = std::move(raw.config.user);
  out.working_dir = std::move(raw.config.working_dir);
  out.labels = std::move(raw.config.labels);
  // Runs after the Config labels are in place, so for a key present in both the top-level value
  // wins.
  for (auto& [key, value] : raw.labels) out.labels[key] = std::move(value);
  out.ports = published_ports(raw);
  for (RawMount& mount : raw.mounts) {
    out.mounts.push_back({std::move(mount.type), std::move(mount.name), std::move(mount.source),
                          std::move(mount.destination), mount.read_write});
  }
  for (auto& [network, endpoint] : raw.network_settings.networks) {
    // Empty addresses are skipped, so a network with neither kind appears in neither map.
    if (!endpoint.ip_address.empty()) out.ipv4_addresses[network] = endpoint.ip_address;
    if (!endpoint.ipam_config.ipv6_address.empty()) out.ipv6_addresses[network] = endpoint.ipam_config.ipv6_address;
  }
  return out;
}

}  // namespace

// The upper bound comes from the result type: "65535" fits, "65536" gives nullopt.
std::optional<std::uint16_t> parse_port_text(std::string_view text) { return base::parse_decimal<std::uint16_t>(text); }

// The entry point for callers that already hold a parsed tree; parse_container_inspect() ends here
// too.
std::expected<ContainerInspect, EngineError> container_inspect_from_tree(json::Value& tree) {
  auto raw = json::read_tree_record<RawInspect>(tree);
  if (!raw) return std::unexpected(bad_answer(kBadDetails));
  return derive(std::move(*raw));
}

std::expected<ContainerInspect, EngineError> parse_container_inspect(std::string_view text) {
  auto tree = json::parse_tree(text);
  // Text that is not JSON and JSON of the wrong shape give the same error, so callers have one
  // case to handle.
  if (!tree) return std::unexpected(bad_answer(kBadDetails));
  return container_inspect_from_tree(*tree);
}

}  // namespace vexa::containers
