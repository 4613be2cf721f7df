// Rewriting Podman's details answer.
#include "containers/podman_shapes.h"

namespace vexa::containers {

namespace {

// The member of an object, or none when the value is no object or lacks it.
json::Value* member(json::Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  // A key that is present but holds null gives a pointer to that null, not none, so callers that
  // care test for null themselves.
  return found == object.end() ? nullptr : &*found;
}

// Only a text equal to kNeverTime becomes empty; another text, or a value that is no string, stays
// as it was.
void clear_never_time(json::Value& state, std::string_view key) {
  json::Value* time = member(state, key);
  if (time != nullptr && time->is_string() && time->get_ref<const std::string&>() == kNeverTime) *time = "";
}

}  // namespace

void adapt_podman_inspect(json::Value& tree) {
  if (!tree.is_object()) return;
  if (json::Value* settings = member(tree, "NetworkSettings")) {
    // The move leaves null under NetworkSettings while the key stays, so this is to be run once
    // per tree: a second run would put that null over the ports.
    if (json::Value* ports = member(*settings, "Ports")) tree["Ports"] = std::move(*ports);
    if (json::Value* networks = member(*settings, "Networks"); networks != nullptr && networks->is_object()) {
      for (auto& [name, endpoint] : networks->items()) {
        // member() gives none for an endpoint that is no object, so the endpoint["IPAMConfig"]
        // below, which would throw on a text or a number, is reached with objects only.
        json::Value* v6 = member(endpoint, "GlobalIPv6Address");
        if (v6 == nullptr) continue;
        json::Value* ipam = member(endpoint, "IPAMConfig");
        if (ipam == nullptr || ipam->is_null()) ipam = &(endpoint["IPAMConfig"] = json::Value::object());
        // An IPAMConfig that is neither absent, null nor an object is left alone for the reader.
        if (ipam->is_object()) (*ipam)["IPv6Address"] = *v6;
      }
    }
  }
  if (json::Value* mounts = member(tree, "Mounts"); mounts != nullptr && mounts->is_array()) {
    for (json::Value& mount : *mounts) {
      json::Value* writable = member(mount, "RW");
      if (writable == nullptr) continue;
      mount["ReadWrite"] = std::move(*writable);
      mount.erase("RW");
    }
  }
  if (json::Value* config = member(tree, "Config")) {
    if (json::Value* image = member(*config, "Image")) tree["Image"] = *image;
  }
  if (json::Value* state = member(tree, "State")) {
    clear_never_time(*state, "StartedAt");
    clear_never_time(*state, "FinishedAt");
  }
}

}  // namespace vexa::containers
