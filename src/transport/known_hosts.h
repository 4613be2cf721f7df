// The known-hosts store: whether a server's host key is trusted, and the keys the user accepts,
// kept in the user's OpenSSH "known_hosts" file so that this program and the OpenSSH tools share
// them. Plain, bracketed and hashed host names are read; a key on an "@revoked" line is refused
// for every host; "@cert-authority" lines are kept but trust no plain key. Every write replaces
// the whole file atomically and keeps each line it does not own as it was.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ssh_client/ssh_error.h"

namespace vexa::transport {

// A known_hosts file is read whole for each operation; past this it is refused (a line is about
// a hundred bytes: this holds over half a million hosts).
inline constexpr std::uint64_t kKnownHostsByteLimit = std::uint64_t{64} << 20;

struct KnownHostEntry {
  std::string host;  // trimmed, ASCII lower-cased
  std::uint16_t port = 22;
  std::string key_type;
  std::string fingerprint;
  std::string public_key;  // Base64 of the key blob
  friend bool operator==(const KnownHostEntry&, const KnownHostEntry&) = default;
};

// The presented key matches a stored one.
struct HostKeyTrusted {};

using HostKeyVerdict = std::variant<HostKeyTrusted, ssh_client::SshHostKeyPrompt>;

class KnownHostStore {
 public:
  virtual ~KnownHostStore() = default;
  // Trusted, or the question for the user; an error text when the file cannot be read or the
  // key is revoked.
  [[nodiscard]] virtual std::expected<HostKeyVerdict, std::string> check_host_key(
      std::string_view host, std::uint16_t port, std::string_view endpoint,
      std::string_view key_type, std::string_view fingerprint, std::string_view public_key) = 0;
  // Records the prompt's key for its host and port, replacing a changed key in the same write.
  [[nodiscard]] virtual std::expected<void, std::string> trust_host_key(
      const ssh_client::SshHostKeyPrompt& prompt) = 0;
  [[nodiscard]] virtual std::expected<std::vector<KnownHostEntry>, std::string> list_known_hosts() = 0;
  // Whether a line was removed.
  [[nodiscard]] virtual std::expected<bool, std::string> forget_known_host(
      std::string_view host, std::uint16_t port, std::string_view key_type) = 0;
  // Appends typed entries (every line checked first); the first entry of the first line.
  [[nodiscard]] virtual std::expected<KnownHostEntry, std::string> add_known_host(
      std::string_view text) = 0;
};

class KnownHostsFile : public KnownHostStore {
 public:
  explicit KnownHostsFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::expected<HostKeyVerdict, std::string> check_host_key(std::string_view host, std::uint16_t port,
                                                            std::string_view endpoint,
                                                            std::string_view key_type,
                                                            std::string_view fingerprint,
                                                            std::string_view public_key) override;
  std::expected<void, std::string> trust_host_key(const ssh_client::SshHostKeyPrompt& prompt) override;
  std::expected<std::vector<KnownHostEntry>, std::string> list_known_hosts() override;
  std::expected<bool, std::string> forget_known_host(std::string_view host, std::uint16_t port,
                                                     std::string_view key_type) override;
  std::expected<KnownHostEntry, std::string> add_known_host(std::string_view text) override;

 private:
  std::expected<std::string, std::string> read() const;
  std::expected<void, std::string> write(std::string_view text) const;

  std::filesystem::path path_;
  std::mutex mutex_;  // serialises whole operations: read, rebuild, write
};

class MissingKnownHostStore : public KnownHostStore {
 public:
  std::expected<HostKeyVerdict, std::string> check_host_key(std::string_view, std::uint16_t,
                                                            std::string_view, std::string_view,
                                                            std::string_view, std::string_view) override;
  std::expected<void, std::string> trust_host_key(const ssh_client::SshHostKeyPrompt&) override;
  std::expected<std::vector<KnownHostEntry>, std::string> list_known_hosts() override;
  std::expected<bool, std::string> forget_known_host(std::string_view, std::uint16_t,
                                                     std::string_view) override;
  std::expected<KnownHostEntry, std::string> add_known_host(std::string_view) override;
};

// A typed entry line checked as the add page needs it: plain or bracketed host names, the key
// type, a key whose blob names that type. The error is the user text.
[[nodiscard]] std::expected<std::vector<KnownHostEntry>, std::string> parse_known_host_line(
    std::string_view text);

// The host alone for port 22, else host, ":" and port.
[[nodiscard]] std::string host_port_label(const KnownHostEntry& entry);

// The line the store writes (without "\n"): pattern, key type and key.
[[nodiscard]] std::string known_host_line(const KnownHostEntry& entry);

// What the add page uses to explain a wrong paste.
[[nodiscard]] bool looks_like_private_key(std::string_view text);
[[nodiscard]] bool is_bare_public_key(std::string_view text);

}  // namespace vexa::transport
