// Checking a container spec and writing the creation request's body.
#include "containers/container_spec.h"
#include "containers/container_json.h"

#include <cmath>

#include "containers/request_texts.h"

namespace vexa::containers {

namespace {

using Json = nlohmann::json;

// Accepts between shortest and 255 characters, an ASCII letter or digit first, then also "_", "."
// and "-". The size test must come before name[0] is read, and it guards that read only while
// shortest is at least 1.
bool is_name(std::string_view name, std::size_t shortest) {
  const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  if (name.size() < shortest || name.size() > 255 || !alnum(name[0])) return false;
  for (const char c : name) {
    if (!(alnum(c) || c == '_' || c == '.' || c == '-')) return false;
  }
  return true;
}

// Absolute, with no "..", and more than the root itself.
bool is_usable_container_path(std::string_view path) {
  // The leading slash makes the first part of the walk below empty. "/a/../b" is refused at its
  // third part, "/./" names nothing and is refused at the end, and "//x" passes.
  if (path.empty() || path[0] != '/') return false;
  bool named = false;
  for (;;) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (part == "..") return false;
    // Empty parts and "." lead nowhere, so they do not count as a name; one real part anywhere is
    // enough.
    named = named || (!part.empty() && part != ".");
    // No further slash means this was the last part. The ".." test has already run on it, so a
    // path ending in "/.." is refused too.
    if (slash == std::string_view::npos) return named;
    path.remove_prefix(slash + 1);
  }
}

// Takes the name with or without its prefix: "NET_ADMIN" and "CAP_NET_ADMIN" both pass, while
// "CAP_" alone is empty after the cut and fails. Only the local view is shortened, so the request
// carries the name as the spec gave it.
bool is_capability(std::string_view name) {
  if (name.size() >= 4 && name.starts_with("CAP_")) name.remove_prefix(4);
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
  for (const char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// The value -1 ranks above every other limit. With hard at -1 any soft value from -1 up passes;
// otherwise soft must be a real number no greater than hard. So 512/1024 passes, and -1/1024 and
// 2048/1024 fail.
bool is_resource_limit(const ResourceLimit& limit) {
  if (limit.name.empty()) return false;
  for (const char c : limit.name) {
    if (c < 'a' || c > 'z') return false;
  }
  if (limit.soft < -1 || limit.hard < -1) return false;
  return limit.hard == -1 || (limit.soft != -1 && limit.soft <= limit.hard);
}

// Nano-processors rounded half away from zero; none when that is not a positive 64-bit value.
std::optional<std::int64_t> nano_processors(double processors) {
  // The finite test is needed for NaN, which compares false with everything and would slip past
  // both range checks into the rounding.
  if (!std::isfinite(processors) || processors <= 0) return std::nullopt;
  const double nanos = processors * 1e9;
  // The literal is 2^63, one above the largest 64-bit value and exact as a double. Ten billion
  // processors give 1e19 and are refused here, before llround could overflow.
  if (nanos >= 9223372036854775808.0) return std::nullopt;
  const auto rounded = static_cast<std::int64_t>(std::llround(nanos));
  // A limit too small to send would read as no limit at all.
  if (rounded <= 0) return std::nullopt;
  // 0.5 processors give 500000000, while 1e-10 gives 0.1, rounds to 0 and has already been
  // refused.
  return rounded;
}

// Returns at the first broken rule, so the order of the blocks decides which error a spec with
// several faults gets. The body writer relies on these checks and does not repeat them.
std::expected<void, EngineError> check_rules(const ContainerSpec& spec) {
  if (spec.memory_limit && *spec.memory_limit <= 0) return std::unexpected(invalid("a memory limit is zero or too large"));
  if (spec.processor_limit && !nano_processors(*spec.processor_limit)) {
    return std::unexpected(invalid("a processor limit is not above zero"));
  }
  for (const PortSpec& port : spec.ports) {
    // An absent host port is allowed and is sent later as empty text; only an explicit 0 is
    // refused.
    if (port.container_port == 0 || (port.host_port && *port.host_port == 0)) return std::unexpected(invalid("a port is 0"));
    if (port.host_address.is_multicast()) return std::unexpected(invalid("a port's host address is no host's"));
  }
  for (const FolderMount& folder : spec.folders) {
    // The host side must only start with "/", whereas the container side must also name something
    // and hold no "..".
    if (folder.host_folder.empty() || folder.host_folder[0] != '/') {
      return std::unexpected(invalid("a host folder is not an absolute path"));
    }
    if (!is_usable_container_path(folder.container_path)) {
      return std::unexpected(invalid("a mount's container path is not usable"));
    }
    if (auto checked = check_path_text(folder.host_folder); !checked) return checked;
    if (auto checked = check_text(folder.container_path); !checked) return checked;
  }
  for (const VolumeMount& volume : spec.volumes) {
    if (!is_volume_name(volume.volume)) return std::unexpected(invalid("a volume's name is not valid"));
    if (!is_usable_container_path(volume.container_path)) {
      return std::unexpected(invalid("a mount's container path is not usable"));
    }
    if (auto checked = check_text(volume.container_path); !checked) return checked;
  }
  for (const auto& [key, value] : spec.labels) {
    // Only the key must be non-empty; a label with an empty value passes.
    if (key.empty()) return std::unexpected(invalid("a label has no key"));
    if (auto checked = check_text(key); !checked) return checked;
    if (auto checked = check_text(value); !checked) return checked;
  }
  for (const ResourceLimit& limit : spec.resource_limits) {
    if (!is_resource_limit(limit)) return std::unexpected(invalid("a resource limit is not valid"));
  }
  // The list holds pointers, so neither vector is copied and both get the same rule.
  for (const auto* list : {&spec.capabilities_add, &spec.capabilities_drop}) {
    for (const std::string& capability : *list) {
      if (!is_capability(capability)) return std::unexpected(invalid("a capability's name is not valid"));
    }
  }
  if (spec.network && !is_network_name(*spec.network)) return std::unexpected(invalid("a network's name is not valid"));
  if (spec.auto_delete && spec.restart) {
    return std::unexpected(invalid("a container that restarts is not deleted as it ends"));
  }
  // From here on come the texts with no shape rule of their own. Volume, network, capability and
  // limit names need no text check, since their allowed characters already shut out a NUL.
  for (const auto* text : {&spec.image}) {
    if (auto checked = check_text(*text); !checked) return checked;
  }
  for (const auto* text : {&spec.name, &spec.working_folder, &spec.user}) {
    // The pointer leads to an optional: one star asks whether it is set, two reach the string.
    // Unset fields are skipped.
    if (!*text) continue;
    if (auto checked = check_text(**text); !checked) return checked;
  }
  for (const auto* list : {&spec.command, &spec.environment}) {
    if (auto checked = check_texts(*list); !checked) return checked;
  }
  return {};
}

std::string port_key(const PortSpec& port) {
  return std::to_string(port.container_port) + (port.protocol == PortProtocol::Udp ? "/udp" : "/tcp");
}

// Rounds a part of a second up, so 1.5 s is sent as 2 and 0.2 s as 1 instead of 0. Anything above
// 2147483647, the largest 32-bit signed value, is held at that number.
std::int64_t stop_seconds(base::Duration timeout) {
  const std::uint64_t seconds = timeout.seconds + (timeout.nanos != 0 ? 1 : 0);
  return seconds > 2147483647u ? 2147483647 : static_cast<std::int64_t>(seconds);
}

}  // namespace

// The two kinds differ only in the shortest length: "a" is a network name but not a volume name.
bool is_volume_name(std::string_view name) { return is_name(name, 2); }

bool is_network_name(std::string_view name) { return is_name(name, 1); }

std::expected<Json, EngineError> container_create_body(
    const ContainerSpec& spec, const std::vector<asio::ip::address>& dns_servers) {
  // Must stay first: the code below dereferences and writes values on the strength of these rules.
  if (auto checked = check_rules(spec); !checked) return std::unexpected(checked.error());
  Json body = Json::object();
  Json host = Json::object();
  body["Image"] = spec.image;
  // An empty command leaves Cmd out, so the image's own command applies.
  if (!spec.command.empty()) body["Cmd"] = spec.command;
  body["Env"] = spec.environment;
  if (spec.working_folder) body["WorkingDir"] = *spec.working_folder;
  if (spec.user) body["User"] = *spec.user;
  if (spec.timeout) body["StopTimeout"] = stop_seconds(*spec.timeout);
  Json labels = Json::object();
  for (const auto& [key, value] : spec.labels) labels[key] = value;
  body["Labels"] = std::move(labels);

  Json exposed = Json::object();
  Json bindings = Json::object();
  for (const PortSpec& port : spec.ports) {
    exposed[port_key(port)] = Json::object();
    // The first push_back turns the new null entry into an array and later ones add to it.
    // Container port 80 published on 8080 and 8081 thus gives one "80/tcp" key with two bindings,
    // while ExposedPorts keeps a single entry. Without a host port the text is empty, which leaves
    // the choice to the engine.
    bindings[port_key(port)].push_back(
        {{"HostIp", port.host_address.to_string()}, {"HostPort", port.host_port ? std::to_string(*port.host_port) : ""}});
  }
  body["ExposedPorts"] = std::move(exposed);
  host["PortBindings"] = std::move(bindings);

  Json mounts = Json::array();
  for (const FolderMount& folder : spec.folders) {
    mounts.push_back({{"Type", "bind"}, {"Source", folder.host_folder}, {"Target", folder.container_path},
                      {"ReadOnly", folder.read_only}});
  }
  // Volumes share the array with the folders and follow them; here Source is the volume's name,
  // not a path.
  for (const VolumeMount& volume : spec.volumes) {
    mounts.push_back({{"Type", "volume"}, {"Source", volume.volume}, {"Target", volume.container_path},
                      {"ReadOnly", volume.read_only}});
  }
  host["Mounts"] = std::move(mounts);

  Json ulimits = Json::array();
  for (const ResourceLimit& limit : spec.resource_limits) {
    ulimits.push_back({{"Name", limit.name}, {"Soft", limit.soft}, {"Hard", limit.hard}});
  }
  host["Ulimits"] = std::move(ulimits);
  if (spec.memory_limit) host["Memory"] = *spec.memory_limit;
  // The dereference holds because check_rules has refused every limit for which nano_processors
  // gives none.
  if (spec.processor_limit) host["NanoCpus"] = *nano_processors(*spec.processor_limit);
  host["CapAdd"] = spec.capabilities_add;
  host["CapDrop"] = spec.capabilities_drop;
  // Both pairs of braces matter: with only one, the JSON library would build the array ["Name",
  // "no"] instead of an object.
  host["RestartPolicy"] = {{"Name", spec.restart ? "always" : "no"}};
  host["AutoRemove"] = spec.auto_delete;
  if (spec.network) host["NetworkMode"] = *spec.network;
  Json dns = Json::array();
  for (const auto& server : dns_servers) dns.push_back(server.to_string());
  host["Dns"] = std::move(dns);
  // The host part is moved into the body, so anything that belongs in HostConfig has to be written
  // before this line.
  body["HostConfig"] = std::move(host);
  return body;
}

}  // namespace vexa::containers
