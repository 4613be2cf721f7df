// ContainerDetails: one container as its details page draws it, read from the engine's
// inspection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "containers/container_inspect.h"

namespace vexa::machine {

struct DetailMount {
  std::string source;
  std::string destination;
  // Decides what source holds: the volume's name when true, else the mount's source.
  bool is_volume = false;
  bool read_write = false;
  friend bool operator==(const DetailMount&, const DetailMount&) = default;
};

struct ContainerDetails {
  std::optional<std::int64_t> memory_limit;
  std::optional<double> cpu_limit;
  std::string id;
  std::string name;
  std::string image;
  std::string created;
  std::string status;
  std::string started_at;
  std::string finished_at;
  std::vector<std::string> command;
  std::string user;
  std::string working_dir;
  std::vector<containers::PortBinding> ports;
  std::vector<DetailMount> mounts;
  std::vector<std::pair<std::string, std::string>> addresses;
  std::vector<std::string> cap_add;
  std::vector<std::string> cap_drop;
  // Read from the kShellLabel label; none when the container does not carry it, which differs from
  // an empty label value.
  std::optional<std::string> shell;
  std::int32_t exit_code = 0;
  bool running = false;
  // Tells only that some restart policy is set, not which one.
  bool restarts = false;
};

// Consumes its argument: pass an rvalue to avoid copying the whole inspection.
[[nodiscard]] ContainerDetails container_details_from_inspect(containers::ContainerInspect inspect);

}  // namespace vexa::machine
