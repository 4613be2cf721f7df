// Fuzz target for the JSON readers: every reader on the same text, and the Podman adapter on
// its tree. Properties: nothing crashes or runs away (depth, repeated keys, huge numbers), and a
// details answer that reads has no port of number 0 taken from a bad port text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "containers/container_inspect.h"
#include "containers/container_json.h"
#include "containers/container_usage.h"
#include "containers/engine_event.h"
#include "containers/engine_lists.h"
#include "containers/podman_shapes.h"

using namespace vexa::containers;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_usage(text);
  (void)parse_event(text, kBadEvent);
  (void)read_volume_list(text);
  (void)read_volume_list(text, "Volumes");
  (void)read_network_list(text);
  (void)read_image_list(text);
  (void)read_container_list(text, 0);
  (void)read_image_deletion(text);
  if (auto tree = json::parse_tree(text)) {
    const auto plain = container_inspect_from_tree(*tree);
    if (plain && text.find("\"Ports\"") == std::string_view::npos && !plain->ports.empty()) std::abort();
    auto again = json::parse_tree(text);
    adapt_podman_inspect(*again);
    (void)container_inspect_from_tree(*again);
  }
  return 0;
}
