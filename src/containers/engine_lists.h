// The lists the service answers with (volumes, networks, images, containers, the lines of an
// image deletion), read by the list road, and the summaries made of their elements.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "containers/engine_error.h"

namespace vexa::containers {

inline constexpr std::string_view kBadVolumeList = "a volume list";
inline constexpr std::string_view kBadNetworkList = "a network list";
inline constexpr std::string_view kBadImageList = "an image list";
inline constexpr std::string_view kBadContainerList = "a container list";
inline constexpr std::string_view kBadImageDeletion = "an image deletion";

struct VolumeSummary {
  std::string name;
  std::string driver;
  std::string mountpoint;
  std::map<std::string, std::string> labels;  // none in the answer gives none here
  friend bool operator==(const VolumeSummary&, const VolumeSummary&) = default;
};

struct NetworkSummary {
  std::string id;
  std::string name;
  std::string driver;
  bool internal = false;
  bool enable_ipv6 = false;
  std::map<std::string, std::string> labels;
  std::vector<std::string> subnets;  // empty ones dropped
  friend bool operator==(const NetworkSummary&, const NetworkSummary&) = default;
};

struct ImageSummary {
  std::string id;
  std::optional<std::string> reference;    // the first tag, unless it begins "<none>"
  std::optional<std::string> reference_2;  // the first digest reference, the same way
  std::int64_t size = 0;
  std::int64_t extra_value = 0;  // when it was made, in seconds since 1970
  std::int64_t started = 0;      // when it last started, in seconds since 1970; 0 when never
  friend bool operator==(const ImageSummary&, const ImageSummary&) = default;
};

struct DeletedImage {
  bool deleted = false;  // false: a tag was removed; true: an image
  std::string text;
  friend bool operator==(const DeletedImage&, const DeletedImage&) = default;
};

struct PortMapping {
  std::string protocol;  // "tcp" or "udp"
  std::string host_address;
  std::uint16_t container_port = 0;
  std::uint16_t host_port = 0;
  friend bool operator==(const PortMapping&, const PortMapping&) = default;
};

enum class ContainerState : std::uint8_t { Created, Running, Exited, Gone, Unknown };

struct ContainerSummary {
  std::string id;
  std::string name;  // without leading "/"
  std::string image;
  std::vector<PortMapping> ports;  // published ones only
  std::optional<std::string> status;
  std::int64_t extra_value = 0;  // when it was made, in seconds since 1970
  std::int64_t started = 0;      // when it last started, in seconds since 1970; 0 when never
  std::int64_t exited = 0;       // when it last exited, in seconds since 1970; 0 when never
  ContainerState state = ContainerState::Unknown;
  friend bool operator==(const ContainerSummary&, const ContainerSummary&) = default;
};

// A list is the text null or an array; with `wrapper_key` the text is an object whose member of
// that name is the list (the service wraps its volumes so). Failures are BadAnswer with the
// list's name.
[[nodiscard]] std::expected<std::vector<VolumeSummary>, EngineError> read_volume_list(
    std::string_view text, std::optional<std::string_view> wrapper_key = std::nullopt);
[[nodiscard]] std::expected<std::vector<NetworkSummary>, EngineError> read_network_list(std::string_view text);
[[nodiscard]] std::expected<std::vector<ImageSummary>, EngineError> read_image_list(std::string_view text);
// Podman's own container list, newest first, each status worded as the compatible list words it
// at `now` (seconds since 1970).
[[nodiscard]] std::expected<std::vector<ContainerSummary>, EngineError> read_container_list(std::string_view text,
                                                                                         std::int64_t now);
[[nodiscard]] std::expected<std::vector<DeletedImage>, EngineError> read_image_deletion(std::string_view text);

// The state word of a container list entry.
[[nodiscard]] ContainerState container_state_of(std::string_view word);

}  // namespace vexa::containers
