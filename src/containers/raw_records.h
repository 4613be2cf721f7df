// The records the service's JSON answers are read into, field by field in declared order (the
// order of a record's array form). Defaults are what an absent key gives. Readers: container
// details (container_inspect), usage (container_usage), events (engine_event), volume and
// network lists (engine_lists).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vexa::containers {

using TextMap = std::map<std::string, std::string>;

// The details answer.
struct RawHealth {
  std::string status;
};

struct RawState {
  std::string status;
  bool running = false;
  std::int32_t exit_code = 0;
  std::string started_at;
  std::string finished_at;
  // None for a container without a health check, which keeps it apart from a check whose status is
  // empty.
  std::optional<RawHealth> health;
};

struct RawRestartPolicy {
  std::string name;
};

struct RawHostConfig {
  std::int64_t memory = 0;
  // Billionths of a processor: 500000000 is half of one.
  std::int64_t nano_cpus = 0;
  RawRestartPolicy restart_policy;
  std::vector<std::string> cap_add;
  std::vector<std::string> cap_drop;
};

struct RawConfig {
  // The service may answer null for this list and the two below; the optional takes null, where a
  // plain vector stands for a list.
  std::optional<std::vector<std::string>> env;
  std::optional<std::vector<std::string>> cmd;
  std::optional<std::vector<std::string>> entrypoint;
  std::string user;
  std::string working_dir;
  TextMap labels;
};

struct RawBinding {
  std::string host_ip;
  // The port comes as text, such as "18099", and has to be turned into a number by the reader.
  std::string host_port;
};

struct RawMount {
  std::string type;
  std::string name;
  std::string source;
  std::string destination;
  // A mount whose answer lacks the key counts as read-only.
  bool read_write = false;
};

struct RawEndpointIpam {
  // On Podman's answers adapt_podman_inspect fills this from the endpoint's own address field.
  std::string ipv6_address;
};

struct RawEndpoint {
  std::string ip_address;
  RawEndpointIpam ipam_config;
};

struct RawNetworkSettings {
  std::map<std::string, RawEndpoint> networks;
};

struct RawInspect {
  std::string id;
  std::string name;
  std::string created;
  // On Podman's answers this is the name taken from Config, put over the id that stood here.
  std::string image;
  RawState state;
  RawHostConfig host_config;
  RawConfig config;
  // Keyed by port and protocol, such as "80/tcp". The value is null for a port that is exposed but
  // not published, and a list because one port may be bound to several host addresses.
  std::map<std::string, std::optional<std::vector<RawBinding>>> ports;
  std::vector<RawMount> mounts;
  TextMap labels;
  RawNetworkSettings network_settings;
  // The service gives the size only when asked for it, so none means not measured, while 0 is a
  // measured size.
  std::optional<std::int64_t> size_rw;
};

// The usage answer.
struct RawCpuUsage {
  // Nanoseconds of processor time since the container started, a running total and not a rate.
  std::uint64_t total_usage = 0;
};

struct RawCpu {
  RawCpuUsage cpu_usage;
  std::uint64_t system_cpu_usage = 0;
  std::uint64_t online_cpus = 0;
};

struct RawMemory {
  std::uint64_t usage = 0;
  std::uint64_t limit = 0;
};

struct RawNetworkUsage {
  std::uint64_t rx_bytes = 0;
  std::uint64_t tx_bytes = 0;
};

struct RawBlkioEntry {
  std::string op;
  std::uint64_t value = 0;
};

struct RawBlkio {
  // One entry per device and operation, so the same op can occur several times and has to be
  // summed.
  std::optional<std::vector<RawBlkioEntry>> io_service_bytes_recursive;
};

struct RawPids {
  std::uint64_t current = 0;
};

struct RawStats {
  RawCpu cpu_stats;
  // The sample before cpu_stats. As both hold running totals, use over time is their difference:
  // 700 after 500 is 200 ns.
  RawCpu precpu_stats;
  RawMemory memory_stats;
  // None when the answer has no such key, as for a container without networks of its own;
  // otherwise one entry per interface.
  std::optional<std::map<std::string, RawNetworkUsage>> networks;
  RawBlkio blkio_stats;
  RawPids pids_stats;
};

// One event.
struct RawActor {
  std::string id;
  TextMap attributes;
};

struct RawEvent {
  std::string type;
  std::string action;
  RawActor actor;
  // Nanoseconds since the Unix epoch, which fit a signed 64-bit number until the year 2262.
  std::int64_t time_nano = 0;
};

// The volume and network lists.
struct RawVolume {
  std::string name;
  std::string driver;
  std::string mountpoint;
  // Null is accepted here, since the service answers it for a volume made without labels.
  std::optional<TextMap> labels;
};

struct RawSubnet {
  std::string subnet;
};

struct RawNetwork {
  std::string id;
  std::string name;
  std::string driver;
  bool internal = false;
  bool enable_ipv6 = false;
  std::vector<RawSubnet> subnets;
  TextMap labels;
};

}  // namespace vexa::containers
