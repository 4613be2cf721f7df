// Reading the usage answer and deriving its figures.
#include "containers/container_usage.h"

#include <limits>

#include "base/ascii.h"
#include "containers/json_read.h"
#include "containers/raw_records.h"

namespace vexa::containers {

namespace json {
// Reads one usage answer into a ContainerUsage. The Fields specializations pair each JSON key with
// the record member that takes its value, and they stand before parse_usage because a
// specialization must be declared before the template is first used with that type. parse_usage
// reads the text into a tree, the tree into a RawStats, and then derives the processor share and
// sums traffic and block I/O, starting from zero.
template <>
struct Fields<RawCpuUsage> {
  static constexpr auto list = std::tuple{Field{"total_usage", &RawCpuUsage::total_usage}};
};
template <>
struct Fields<RawCpu> {
  static constexpr auto list =
      std::tuple{Field{"cpu_usage", &RawCpu::cpu_usage}, Field{"system_cpu_usage", &RawCpu::system_cpu_usage},
                 Field{"online_cpus", &RawCpu::online_cpus}};
};
template <>
struct Fields<RawMemory> {
  static constexpr auto list = std::tuple{Field{"usage", &RawMemory::usage}, Field{"limit", &RawMemory::limit}};
};
template <>
struct Fields<RawNetworkUsage> {
  static constexpr auto list =
      std::tuple{Field{"rx_bytes", &RawNetworkUsage::rx_bytes}, Field{"tx_bytes", &RawNetworkUsage::tx_bytes}};
};
template <>
struct Fields<RawBlkioEntry> {
  static constexpr auto list = std::tuple{Field{"op", &RawBlkioEntry::op}, Field{"value", &RawBlkioEntry::value}};
};
template <>
struct Fields<RawBlkio> {
  static constexpr auto list = std::tuple{Field{"io_service_bytes_recursive", &RawBlkio::io_service_bytes_recursive}};
};
template <>
struct Fields<RawPids> {
  static constexpr auto list = std::tuple{Field{"current", &RawPids::current}};
};
template <>
struct Fields<RawStats> {
  static constexpr auto list = std::tuple{
      Field{"cpu_stats", &RawStats::cpu_stats},     Field{"precpu_stats", &RawStats::precpu_stats},
      Field{"memory_stats", &RawStats::memory_stats}, Field{"networks", &RawStats::networks},
      Field{"blkio_stats", &RawStats::blkio_stats},   Field{"pids_stats", &RawStats::pids_stats}};
};
}  // namespace json

namespace {

// Compares against the room left above `a` instead of adding first, since an unsigned sum would
// wrap to a small number unnoticed.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The share of system time the container used between two samples, scaled by the processor count:
// 50 used out of 400 on 4 processors gives 4 * 0.125 * 100 = 50. One fully used processor
// therefore reads 100, and the figure can go above that.
double cpu_percent(const RawCpu& now, const RawCpu& before) {
  // Without a later system reading there is no span to divide by. Returning here also keeps the
  // unsigned subtraction below from wrapping.
  if (now.system_cpu_usage <= before.system_cpu_usage) return 0;
  const auto system = static_cast<double>(now.system_cpu_usage - before.system_cpu_usage);
  const std::uint64_t used =
      now.cpu_usage.total_usage < before.cpu_usage.total_usage ? 0 : now.cpu_usage.total_usage - before.cpu_usage.total_usage;
  // A count of 0 is taken as one processor; otherwise the result would be 0 whatever was used.
  const auto processors = static_cast<double>(now.online_cpus == 0 ? 1 : now.online_cpus);
  return processors * (static_cast<double>(used) / system) * 100.0;
}

}  // namespace

std::expected<ContainerUsage, EngineError> parse_usage(std::string_view text) {
  auto tree = json::parse_tree(text);
  const auto raw = tree ? json::read_tree_record<RawStats>(*tree) : std::nullopt;
  // Text that does not parse and a tree that does not fit the record end in the same error, so a
  // caller cannot tell them apart.
  if (!raw) return std::unexpected(bad_answer(kBadUsage));
  ContainerUsage usage;
  usage.cpu_percent = cpu_percent(raw->cpu_stats, raw->precpu_stats);
  usage.memory_used = raw->memory_stats.usage;
  usage.memory_limit = raw->memory_stats.limit;
  // The interfaces may be absent, in which case both totals stay 0; otherwise they are summed over
  // all interfaces.
  if (raw->networks) {
    for (const auto& [name, traffic] : *raw->networks) {
      usage.network_in = saturating_add(usage.network_in, traffic.rx_bytes);
      usage.network_out = saturating_add(usage.network_out, traffic.tx_bytes);
    }
  }
  if (raw->blkio_stats.io_service_bytes_recursive) {
    for (const RawBlkioEntry& entry : *raw->blkio_stats.io_service_bytes_recursive) {
      // The operation name is matched in either letter case, and entries for other operations are
      // skipped. Several entries with the same operation add up.
      if (base::equals_ascii_case(entry.op, "read")) usage.disk_read = saturating_add(usage.disk_read, entry.value);
      if (base::equals_ascii_case(entry.op, "write")) usage.disk_written = saturating_add(usage.disk_written, entry.value);
    }
  }
  usage.processes = raw->pids_stats.current;
  return usage;
}

}  // namespace vexa::containers
