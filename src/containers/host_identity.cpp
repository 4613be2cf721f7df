// The caller's identity and this computer's DNS servers.
#include "containers/host_identity.h"

#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vexa::containers {

namespace {

// Answers two questions about the host: who the caller is, and which DNS servers a container can
// be given. The identity comes from the real and effective uid and the password database. The
// servers come from a DnsChoice: host_dns_servers settles the choice, host_dns_servers_from picks
// a file, and resolv_conf_servers filters its text.
constexpr std::size_t kMaxResolvConf = 1 << 16;

// A file that can't be opened reads as empty text, which makes the caller go on to the next file.
// At most 64 KiB is read.
std::string read_small_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(kMaxResolvConf, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

CallerIdentity caller_identity() {
  CallerIdentity identity;
  const uid_t uid = ::getuid();
  identity.sid = std::to_string(uid);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A uid without an entry also returns 0, with found left null, so both are checked. The name
  // lies in buffer and has to be copied out before the function returns.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name[0] != '\0') {
    identity.account = found->pw_name;
  } else {
    identity.account = identity.sid;
  }
  // The effective uid, unlike the account: real uid 1000 with euid 0 gives sid "1000" and
  // elevated.
  identity.elevated = ::geteuid() == 0;
  return identity;
}

// For example, prefix "vexa" and an elevated "ann" without a domain give "vexa-admin-ann".
std::string caller_mutex_suffix(const CallerIdentity& identity, std::string_view prefix) {
  std::string label(prefix);
  if (identity.elevated) label += "-admin";
  if (identity.domain) label += "-" + *identity.domain;
  return label + "-" + identity.account;
}

std::vector<asio::ip::address> resolv_conf_servers(std::string_view text) {
  std::vector<asio::ip::address> servers;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string keyword, value;
    // Words after the second are ignored, and a line starting with "# " fails the keyword test.
    if (!(words >> keyword >> value) || keyword != "nameserver") continue;
    std::error_code error;
    const auto address = asio::ip::make_address(value, error);
    // IPv6 servers are left out: a container's network need not route IPv6.
    if (error || !address.is_v4() || address.is_unspecified() || address.is_loopback()) continue;
    servers.push_back(address);
  }
  return servers;
}

std::vector<asio::ip::address> host_dns_servers_from(const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) {
    auto servers = resolv_conf_servers(read_small_file(file));
    if (servers.empty()) continue;
    if (servers.size() > 3) servers.resize(3);
    return servers;
  }
  return {};
}

std::expected<std::optional<std::vector<asio::ip::address>>, EngineError> host_dns_servers(const DnsChoice& choice) {
  if (std::holds_alternative<dns_choices::Machine>(choice)) return std::nullopt;
  if (const auto* servers = std::get_if<dns_choices::Servers>(&choice)) {
    if (auto valid = validate_dns_servers(servers->addresses); !valid) return std::unexpected(valid.error());
    return servers->addresses;
  }
  auto found = host_dns_servers_from({"/etc/resolv.conf", "/run/systemd/resolve/resolv.conf"});
  // Finding nothing gives the same answer as the Machine choice, not an empty list.
  if (found.empty()) return std::nullopt;
  return found;
}

}  // namespace vexa::containers
