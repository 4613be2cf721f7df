// Reading the lists element by element.
#include "containers/engine_lists.h"

#include <algorithm>

#include "containers/container_status_text.h"
#include "containers/json_read.h"
#include "containers/raw_records.h"

namespace vexa::containers {

namespace {

// Turns the service's JSON list answers into summaries. Each list reader picks a raw record type,
// whose Fields specialization ties JSON keys to members, and hands read_elements a function that
// moves one raw record into the output vector. One element that cannot be read fails the whole
// list with BadAnswer, so a caller never gets part of a list. The container reader does more: it
// spreads port ranges into single mappings, words the status against `now`, and then sorts by
// creation times it keeps in a vector beside the summaries.
struct RawImage {
  std::string id;
  std::optional<std::vector<std::string>> repo_tags;
  std::optional<std::vector<std::string>> repo_digests;
  std::int64_t size = 0;
  std::int64_t created = 0;
};

// Podman's own container list: its ports are ranges, its times seconds since 1970 (a time that
// never happened is far before it) and its creation time a text.
struct RawPort {
  std::string host_ip;
  std::uint64_t container_port = 0;
  std::uint64_t host_port = 0;
  // A port entry that gives no range stands for one port; a range written as 0 yields no mapping.
  std::uint64_t range = 1;
  std::string protocol;
};

struct RawContainer {
  std::string id;
  std::optional<std::vector<std::string>> names;
  std::string image;
  std::string state;
  std::int32_t exit_code = 0;
  std::int64_t started_at = 0;
  std::int64_t exited_at = 0;
  std::string created;
  std::optional<std::vector<RawPort>> ports;
};

struct RawDeletion {
  std::optional<std::string> untagged;
  std::optional<std::string> deleted;
};

}  // namespace

namespace json {
template <>
struct Fields<RawVolume> {
  // The order matters as well as the keys: an element may also be an array, whose entries fill the
  // fields by position, so ["data","local"] gives the name and the driver. Keep the order when
  // adding a field.
  static constexpr auto list = std::tuple{Field{"Name", &RawVolume::name}, Field{"Driver", &RawVolume::driver},
                                          Field{"Mountpoint", &RawVolume::mountpoint}, Field{"Labels", &RawVolume::labels}};
};
template <>
struct Fields<RawSubnet> {
  static constexpr auto list = std::tuple{Field{"subnet", &RawSubnet::subnet}};
};
// Podman's own network list (its keys are lower case).
template <>
struct Fields<RawNetwork> {
  static constexpr auto list =
      std::tuple{Field{"id", &RawNetwork::id},         Field{"name", &RawNetwork::name},
                 Field{"driver", &RawNetwork::driver}, Field{"internal", &RawNetwork::internal},
                 Field{"ipv6_enabled", &RawNetwork::enable_ipv6}, Field{"subnets", &RawNetwork::subnets},
                 Field{"labels", &RawNetwork::labels}};
};
template <>
struct Fields<RawImage> {
  static constexpr auto list =
      std::tuple{Field{"Id", &RawImage::id}, Field{"RepoTags", &RawImage::repo_tags},
                 Field{"RepoDigests", &RawImage::repo_digests}, Field{"Size", &RawImage::size},
                 Field{"Created", &RawImage::created}};
};
template <>
struct Fields<RawPort> {
  static constexpr auto list =
      std::tuple{Field{"host_ip", &RawPort::host_ip}, Field{"container_port", &RawPort::container_port},
                 Field{"host_port", &RawPort::host_port}, Field{"range", &RawPort::range},
                 Field{"protocol", &RawPort::protocol}};
};
template <>
struct Fields<RawContainer> {
  static constexpr auto list =
      std::tuple{Field{"Id", &RawContainer::id},           Field{"Names", &RawContainer::names},
                 Field{"Image", &RawContainer::image},     Field{"State", &RawContainer::state},
                 Field{"ExitCode", &RawContainer::exit_code}, Field{"StartedAt", &RawContainer::started_at},
                 Field{"ExitedAt", &RawContainer::exited_at}, Field{"Created", &RawContainer::created},
                 Field{"Ports", &RawContainer::ports}};
};
template <>
struct Fields<RawDeletion> {
  static constexpr auto list =
      std::tuple{Field{"Untagged", &RawDeletion::untagged}, Field{"Deleted", &RawDeletion::deleted}};
};
}  // namespace json

namespace {

// Each element read as R and turned into the summary; the whole list or BadAnswer `name`.
template <class R, class Summary, class Make>
std::expected<std::vector<Summary>, EngineError> read_elements(std::string_view text,
                                                               std::optional<std::string_view> wrapper_key,
                                                               std::string_view name, Make make) {
  // Filled as elements are read; when a later element fails, what was gathered so far is dropped
  // with it.
  std::vector<Summary> summaries;
  const bool read = json::read_list(text, wrapper_key, [&](json::Value& element, const json::Repeats& repeats) {
    // A fresh record for each element, so that a field the element leaves out has its default and
    // not the value of the element before.
    R raw;
    // The repeats go to the reader so that a field given twice, as in {"Name":"a","Name":"b"},
    // fails the read, and with it the list.
    if (!json::read(json::Reader{&repeats}, element, raw)) return false;
    return make(std::move(raw), summaries);
  });
  if (!read) return std::unexpected(bad_answer(name));
  return summaries;
}

std::optional<std::string> first_reference(const std::optional<std::vector<std::string>>& references) {
  if (!references || references->empty() || references->front().empty() || references->front().starts_with("<none>")) {
    return std::nullopt;
  }
  return references->front();
}

}  // namespace

// Exact, lower-case comparison. A word outside these groups, such as "paused", is Unknown, though
// the status text may still word it.
ContainerState container_state_of(std::string_view word) {
  if (word == "created" || word == "configured") return ContainerState::Created;
  if (word == "running") return ContainerState::Running;
  if (word == "exited" || word == "stopped") return ContainerState::Exited;
  if (word == "removing" || word == "dead") return ContainerState::Gone;
  return ContainerState::Unknown;
}

std::expected<std::vector<VolumeSummary>, EngineError> read_volume_list(std::string_view text,
                                                                        std::optional<std::string_view> wrapper_key) {
  return read_elements<RawVolume, VolumeSummary>(text, wrapper_key, kBadVolumeList, [](RawVolume&& raw, auto& out) {
    // Labels that are null or left out become an empty map.
    out.push_back({std::move(raw.name), std::move(raw.driver), std::move(raw.mountpoint),
                   std::move(raw.labels).value_or(TextMap{})});
    return true;
  });
}

std::expected<std::vector<NetworkSummary>, EngineError> read_network_list(std::string_view text) {
  return read_elements<RawNetwork, NetworkSummary>(text, std::nullopt, kBadNetworkList, [](RawNetwork&& raw, auto& out) {
    NetworkSummary summary{std::move(raw.id), std::move(raw.name), std::move(raw.driver), raw.internal,
                           raw.enable_ipv6,   std::move(raw.labels), {}};
    for (RawSubnet& subnet : raw.subnets) {
      if (!subnet.subnet.empty()) summary.subnets.push_back(std::move(subnet.subnet));
    }
    out.push_back(std::move(summary));
    return true;
  });
}

std::expected<std::vector<ImageSummary>, EngineError> read_image_list(std::string_view text) {
  return read_elements<RawImage, ImageSummary>(text, std::nullopt, kBadImageList, [](RawImage&& raw, auto& out) {
    // Filled by position: the creation time lands in extra_value, and `started` keeps its default
    // of 0.
    out.push_back({std::move(raw.id), first_reference(raw.repo_tags), first_reference(raw.repo_digests), raw.size,
                   raw.created});
    return true;
  });
}

std::expected<std::vector<ContainerSummary>, EngineError> read_container_list(std::string_view text,
                                                                           std::int64_t now) {
  // Creation times in nanoseconds, one for each summary and at the same index; the sort below
  // relies on that pairing.
  std::vector<std::int64_t> made;
  auto listed = read_elements<RawContainer, ContainerSummary>(
      text, std::nullopt, kBadContainerList, [&](RawContainer&& raw, auto& out) {
        ContainerSummary summary;
        summary.id = std::move(raw.id);
        if (raw.names && !raw.names->empty()) {
          const std::string& name = raw.names->front();
          // Drops every leading slash: "/web" becomes "web". A name of slashes only makes the
          // search return npos, which min turns into the size, since substr throws on a start past
          // the end; the result is an empty name.
          summary.name = name.substr(std::min(name.find_first_not_of('/'), name.size()));
        }
        summary.image = std::move(raw.image);
        for (const RawPort& port : raw.ports.value_or(std::vector<RawPort>{})) {
          // Exposed but not published ports have no host side.
          if (port.host_port == 0 || port.container_port == 0 || port.range == 0) continue;
          // Host and container ports advance together: 80 on 18080 with range 2 gives 80 on 18080
          // and 81 on 18081. The check stops at the first number past 65535, which keeps the casts
          // exact and bounds the loop however large the range is.
          for (std::uint64_t i = 0; i < port.range; ++i) {
            if (port.host_port + i > 65535 || port.container_port + i > 65535) break;
            summary.ports.push_back({port.protocol == "udp" ? "udp" : "tcp", port.host_ip,
                                     static_cast<std::uint16_t>(port.container_port + i),
                                     static_cast<std::uint16_t>(port.host_port + i)});
          }
        }
        // Takes the times as they came, before the clamping below.
        summary.status = container_status_text(raw.state, raw.exit_code, raw.started_at, raw.exited_at, now);
        const std::optional<std::int64_t> created = unix_nanoseconds(raw.created);
        // Whole seconds, the fraction dropped; a creation time that cannot be read gives 0.
        summary.extra_value = created ? *created / 1'000'000'000 : 0;
        // A start that never happened comes as a time far before 1970; clamping turns it into the
        // 0 that means never.
        summary.started = std::max<std::int64_t>(raw.started_at, 0);
        summary.exited = std::max<std::int64_t>(raw.exited_at, 0);
        summary.state = container_state_of(raw.state);
        // Keeps the nanoseconds, because seconds alone would tie two containers made at 02.25 and
        // 02.5 of the same minute. An unreadable time counts as 0 and so sorts behind those made
        // after 1970. It must be pushed together with the summary to keep the indexes equal.
        made.push_back(created.value_or(0));
        out.push_back(std::move(summary));
        return true;
      });
  if (!listed) return listed;
  // Newest first, as the compatible list gives them; Podman's own lists the oldest first.
  std::vector<std::size_t> order(listed->size());
  // Sorts indexes and not the summaries, since moving the summaries would break their pairing with
  // `made`.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so containers with equal times stay in the order the service gave.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return made[a] > made[b]; });
  std::vector<ContainerSummary> sorted;
  sorted.reserve(order.size());
  // Each index occurs once in `order`, so no summary is moved from twice.
  for (const std::size_t i : order) sorted.push_back(std::move((*listed)[i]));
  return sorted;
}

std::expected<std::vector<DeletedImage>, EngineError> read_image_deletion(std::string_view text) {
  return read_elements<RawDeletion, DeletedImage>(text, std::nullopt, kBadImageDeletion,
                                                  [](RawDeletion&& raw, auto& out) {
                                                    // One element can give two rows, the untagging
                                                    // before the deletion, or none when it has neither
                                                    // key.
                                                    if (raw.untagged) out.push_back({false, std::move(*raw.untagged)});
                                                    if (raw.deleted) out.push_back({true, std::move(*raw.deleted)});
                                                    return true;
                                                  });
}

}  // namespace vexa::containers
