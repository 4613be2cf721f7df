// Who runs the program and which DNS servers this computer uses. The identity names the user
// (account from the password database, the uid as the identifier, euid 0 as elevated); the
// container machine derives its session name from it. The host's DNS servers come from
// resolv.conf; behind a local stub (systemd-resolved's 127.0.0.53) from the stub's upstream list,
// since a loopback server means nothing inside a container.
#pragma once

#include <asio/ip/address.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "containers/engine_error.h"
#include "containers/session_spec.h"

namespace vexa::containers {

struct CallerIdentity {
  std::string account;
  std::string sid;  // the uid in decimal
  std::optional<std::string> domain;  // none on Linux
  bool elevated = false;
  friend bool operator==(const CallerIdentity&, const CallerIdentity&) = default;
};

// The user of the real uid; an account the password database does not know is named by its uid.
[[nodiscard]] CallerIdentity caller_identity();

// The prefix, then "-admin" when elevated, "-" and the domain when there is one, "-" and the
// account.
[[nodiscard]] std::string caller_mutex_suffix(const CallerIdentity& identity, std::string_view prefix);

// The IPv4 name servers of a resolv.conf text, in order, without unspecified and loopback ones.
[[nodiscard]] std::vector<asio::ip::address> resolv_conf_servers(std::string_view text);

// This computer's servers: the first of the files that names a usable one, at most three of them
// (none when no file does).
[[nodiscard]] std::vector<asio::ip::address> host_dns_servers_from(const std::vector<std::filesystem::path>& files);

// The servers a DNS choice gives: none for the engine's own, this computer's (from /etc/resolv.conf,
// then /run/systemd/resolve/resolv.conf), or the validated list.
[[nodiscard]] std::expected<std::optional<std::vector<asio::ip::address>>, EngineError> host_dns_servers(
    const DnsChoice& choice);

}  // namespace vexa::containers
