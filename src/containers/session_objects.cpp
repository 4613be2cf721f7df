// Volumes, networks, images and containers of a session.
#include <chrono>

#include "containers/container_json.h"
#include "containers/engine_session.h"
#include "containers/json_read.h"
#include "containers/request_texts.h"

namespace vexa::containers {

namespace {

using Json = nlohmann::json;

struct RawCreatedName {
  std::string name;
};
// Serves both open_container and create_container, whose answers name the container under the same
// key.
struct RawCreatedId {
  std::string id;
};

// For calls whose answer holds nothing the caller needs: the body is dropped and an error is
// passed on.
std::expected<void, EngineError> done(const std::expected<EngineAnswer, EngineError>& answer) {
  if (!answer) return std::unexpected(answer.error());
  return {};
}

// DELETE of one named thing of a collection ("/volumes/", "/networks/").
std::expected<void, EngineError> delete_named(const EngineEndpoint& endpoint, std::string_view call,
                                              std::string_view collection, std::string_view name) {
  // The name becomes part of the path, so one like ".." or "a/b" is refused here, before anything
  // is sent. Deleting asks for this rule alone, not for is_volume_name or is_network_name.
  const auto segment = path_segment(name);
  if (!segment) return std::unexpected(segment.error());
  return done(engine_call(endpoint, call, api_request("DELETE", std::string(collection) + *segment)));
}

}  // namespace

namespace json {
// Ties a JSON key to its member for read_tree_record. A specialization has to stand before the
// first use that would instantiate the template, so these come ahead of the methods.
template <>
struct Fields<RawCreatedName> {
  static constexpr auto list = std::tuple{Field{"Name", &RawCreatedName::name}};
};
template <>
struct Fields<RawCreatedId> {
  static constexpr auto list = std::tuple{Field{"Id", &RawCreatedId::id}};
};
}  // namespace json

std::expected<std::vector<VolumeSummary>, EngineError> EngineSession::list_volumes() const {
  const auto answer = engine_call(*endpoint_, "ListVolumes", api_request("GET", "/volumes"));
  if (!answer) return std::unexpected(answer.error());
  return read_volume_list(answer->body, "Volumes");
}

std::expected<std::string, EngineError> EngineSession::create_volume(std::string_view name) const {
  // Here the name travels in the body, where path_segment has no say, so it has a check of its own
  // before the call.
  if (!is_volume_name(name)) return std::unexpected(invalid("a volume's name is not valid"));
  const Json body = {{"Name", name}};
  const auto answer = engine_call(*endpoint_, "CreateVolume", api_request("POST", "/volumes/create", &body));
  if (!answer) return std::unexpected(answer.error());
  auto tree = json::parse_tree(answer->body);
  // A body that does not parse and one without a usable name end in the same error.
  auto created = tree ? json::read_tree_record<RawCreatedName>(*tree) : std::nullopt;
  if (!created) return std::unexpected(bad_answer("a volume"));
  // The name handed back is the one in the service's answer, not the argument.
  return std::move(created->name);
}

std::expected<void, EngineError> EngineSession::delete_volume(std::string_view name) const {
  return delete_named(*endpoint_, "DeleteVolume", "/volumes/", name);
}

std::expected<std::vector<NetworkSummary>, EngineError> EngineSession::list_networks() const {
  // Asks Podman's own API, while creating and deleting a network go through api_request;
  // read_network_list has to match the form of this answer.
  const auto answer = engine_call(*endpoint_, "ListNetworks", podman_api_request("GET", "/networks/json"));
  if (!answer) return std::unexpected(answer.error());
  return read_network_list(answer->body);
}

std::expected<void, EngineError> EngineSession::create_network(const NewNetworkRequest& request) const {
  if (!is_network_name(request.name)) return std::unexpected(invalid("a network's name is not valid"));
  const Json body = {{"Name", request.name}, {"Internal", request.internal}, {"EnableIPv6", request.ipv6}};
  return done(engine_call(*endpoint_, "CreateNetwork", api_request("POST", "/networks/create", &body)));
}

std::expected<void, EngineError> EngineSession::delete_network(std::string_view name) const {
  return delete_named(*endpoint_, "DeleteNetwork", "/networks/", name);
}

std::expected<std::vector<ImageSummary>, EngineError> EngineSession::list_images() const {
  const auto answer = engine_call(*endpoint_, "ListImages", api_request("GET", "/images/json"));
  if (!answer) return std::unexpected(answer.error());
  return read_image_list(answer->body);
}

std::expected<std::vector<DeletedImage>, EngineError> EngineSession::delete_image(std::string_view name,
                                                                                  bool force) const {
  // An image name may hold slashes, which path_segment would refuse. "repo/app:1" with force
  // becomes "/images/repo/app%3A1?force=true".
  const auto path = image_path(name);
  if (!path) return std::unexpected(path.error());
  const auto answer = engine_call(*endpoint_, "DeleteImage",
                                  api_request("DELETE", "/images/" + *path + query({{"force", force ? "true" : "false"}})));
  if (!answer) return std::unexpected(answer.error());
  return read_image_deletion(answer->body);
}

std::expected<EngineContainer, EngineError> EngineSession::open_container(std::string_view id_or_name) const {
  const auto segment = path_segment(id_or_name);
  if (!segment) return std::unexpected(segment.error());
  const auto answer = engine_call(*endpoint_, "OpenContainer", api_request("GET", "/containers/" + *segment + "/json"));
  if (!answer) return std::unexpected(answer.error());
  auto tree = json::parse_tree(answer->body);
  auto found = tree ? json::read_tree_record<RawCreatedId>(*tree) : std::nullopt;
  // An empty id names no container, so it counts as a bad answer just like a missing one.
  if (!found || found->id.empty()) return std::unexpected(bad_answer(kBadDetails));
  // Holds the id the service gave, not the name asked for, so a name that later passes to another
  // container does not change what this refers to.
  return EngineContainer(endpoint_, std::move(found->id));
}

std::expected<std::vector<ContainerSummary>, EngineError> EngineSession::list_containers(bool all) const {
  // Podman's own list: the compatible one costs the service more for the same containers.
  const auto answer = engine_call(*endpoint_, "ListContainers",
                                  podman_api_request("GET", "/containers/json" + query({{"all", all ? "true" : "false"}})));
  if (!answer) return std::unexpected(answer.error());
  // Unix time in whole seconds, read once the answer is in.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return read_container_list(answer->body, now.count());
}

std::expected<EngineContainer, EngineError> EngineSession::create_container(const ContainerSpec& spec) const {
  // The spec's own rules come first; the DNS servers are then looked up under the session's lock.
  auto body = container_create_body(spec, {});
  if (!body) return std::unexpected(body.error());
  const auto servers = dns_servers();
  if (!servers) return std::unexpected(servers.error());
  // An error has ended the creation above, none leaves the body's Dns as container_create_body
  // made it, and a list is appended to it. push_back turns a missing entry into an array, so an
  // empty list adds no key.
  if (*servers) {
    for (const auto& server : **servers) (*body)["HostConfig"]["Dns"].push_back(server.to_string());
  }
  // A session that shares this computer's network gives it to every container that names none.
  if (network_mode_ == kSharedNetwork && !spec.network) (*body)["HostConfig"]["NetworkMode"] = "host";
  // Below the service's own limits, when it has them.
  if (const auto limits = this->limits(); limits && *limits) (*body)["HostConfig"]["CgroupParent"] = **limits;
  // The name goes into the query, not the body: "web" gives "/containers/create?name=web". Without
  // one the target stays bare and the service picks a name.
  const std::string name_query = spec.name ? query({{"name", *spec.name}}) : "";
  // The body is passed by its address and sent as it stands now, so changes to HostConfig have to
  // come before this call.
  const auto answer = engine_call(*endpoint_, "CreateContainer", api_request("POST", "/containers/create" + name_query, &*body));
  if (!answer) return std::unexpected(answer.error());
  auto tree = json::parse_tree(answer->body);
  auto created = tree ? json::read_tree_record<RawCreatedId>(*tree) : std::nullopt;
  if (!created || created->id.empty()) return std::unexpected(bad_answer("a new container"));
  return EngineContainer(endpoint_, std::move(created->id));
}

}  // namespace vexa::containers
