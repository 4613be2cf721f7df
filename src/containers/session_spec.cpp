// Session spec defaults and validation.
#include "containers/session_spec.h"

#include <sys/stat.h>

#include <limits>

#include "unicode/utf8.h"

namespace vexa::containers {

namespace {

std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto decoded = unicode::decode_utf8(text, pos);
    units += decoded.cp > 0xFFFF ? 2 : 1;
    pos += decoded.length;
  }
  return units;
}

bool is_host_address(const asio::ip::address& address) {
  if (address.is_v4()) {
    const auto v4 = address.to_v4();
    return !v4.is_unspecified() && v4 != asio::ip::address_v4::broadcast() && !v4.is_multicast();
  }
  const auto v6 = address.to_v6();
  return !v6.is_unspecified() && !v6.is_multicast();
}

}  // namespace

SessionSpec session_spec_defaults(std::string name, std::filesystem::path storage, std::uint64_t host_memory_mb,
                                  std::uint32_t host_processors) {
  SessionSpec spec;
  spec.name = std::move(name);
  spec.storage = std::move(storage);
  spec.processors = host_processors == 0 ? 1 : host_processors;
  const std::uint64_t half = host_memory_mb / 2;
  spec.memory_mb = half > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                   : half == 0                                        ? 2048
                                                                      : static_cast<std::uint32_t>(half);
  return spec;
}

std::expected<void, EngineError> validate_dns_servers(const std::vector<asio::ip::address>& servers) {
  if (servers.empty() || servers.size() > 3) return std::unexpected(invalid("one to three DNS servers"));
  for (const auto& server : servers) {
    if (!is_host_address(server)) return std::unexpected(invalid("a DNS server is no host's address"));
  }
  // Loopback would be the container's own, where no server listens.
  for (const auto& server : servers) {
    if (server.is_loopback()) return std::unexpected(invalid("a DNS server is the VM's own loopback"));
  }
  return {};
}

std::expected<void, EngineError> validate_session_spec(const SessionSpec& spec) {
  const std::size_t units = utf16_units(spec.name);
  if (units == 0 || units > 255) return std::unexpected(invalid("a session's name is empty or too long"));
  // The name is a folder of the run folder: nothing in it may lead elsewhere.
  if (spec.name == "." || spec.name == ".." || spec.name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    return std::unexpected(invalid("a session's name is not a folder's name"));
  }
  if (!spec.storage.is_absolute()) return std::unexpected(invalid("a session's storage is not an absolute path"));
  if (spec.processors == 0 || spec.memory_mb == 0 || spec.disk_mb == 0) {
    return std::unexpected(invalid("a session has no processors, memory or disk"));
  }
  if (spec.boot_timeout == base::Duration{}) return std::unexpected(invalid("a session has no time to start"));
  if (const auto* servers = std::get_if<dns_choices::Servers>(&spec.dns)) return validate_dns_servers(servers->addresses);
  return {};
}

std::filesystem::path session_storage_folder(const SessionSpec& spec) { return spec.storage / "storage"; }

bool session_storage_exists(const SessionSpec& spec) {
  struct stat info {};
  return ::lstat(session_storage_folder(spec).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace vexa::containers
