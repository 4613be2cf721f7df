// The known_hosts file: read anew for every operation (other programs' changes show at once),
// rewritten only through write_storage_file.
#include "transport/known_hosts.h"

#include <algorithm>
#include <optional>

#include "base/base64.h"
#include "base/regular_file.h"
#include "base/storage_file.h"
#include "base/text.h"
#include "ssh_client/key_blob.h"
#include "ssh_client/text_rules.h"
#include "transport/openssh_config.h"

namespace vexa::transport {

using base::TextId;
using base::text_string;
using ssh_client::SshHostKeyPrompt;

namespace {

enum class Marker { None, Revoked, CertAuthority, Other };

struct HostPattern {
  bool hashed = false;
  std::string host;  // plain: lower-cased host
  std::uint16_t port = 22;
  std::string salt;  // hashed: decoded salt and digest
  std::string digest;

  // Whether the pattern names host H (lower-cased) at the port. Without libcrypto a hashed name
  // names no host (a connect fails before it asks: its host-key check loads libcrypto first).
  bool matches(std::string_view h, std::uint16_t p) const {
    if (!hashed) return host == h && port == p;
    const std::string name = p == 22 ? std::string(h) : '[' + std::string(h) + "]:" + std::to_string(p);
    const auto mac = ssh_client::hmac_sha1(salt, name);
    return mac && *mac == digest;
  }
};

// One line of the file as the store understands it.
struct StoredLine {
  std::string raw;  // as read, without its line ending
  bool parsed = false;
  Marker marker = Marker::None;
  std::vector<HostPattern> patterns;
  std::string key_type;
  std::string public_key;
  std::string blob;
};

// A plain or bracketed host pattern; the error is the user text.
std::expected<HostPattern, std::string> parse_plain_pattern(std::string_view piece) {
  piece = ssh_client::trim_white_space(piece);
  if (piece.empty()) return std::unexpected(text_string(TextId::KnownHostMissingHost));
  if (ssh_client::has_control_char(piece)) return std::unexpected(text_string(TextId::ControlCharactersNotAllowed));
  HostPattern pattern;
  if (!piece.starts_with('[')) {
    pattern.host = ssh_client::ascii_lower(piece);
    return pattern;
  }
  const std::size_t close = piece.find("]:");
  if (close == std::string_view::npos) return std::unexpected(text_string(TextId::KnownHostBadBracketedHost));
  const std::string_view host = ssh_client::trim_white_space(piece.substr(1, close - 1));
  if (host.empty()) return std::unexpected(text_string(TextId::KnownHostMissingHost));
  const auto port = parse_config_port(piece.substr(close + 2));
  if (!port || *port == 0) return std::unexpected(text_string(TextId::KnownHostBadPort));
  pattern.host = ssh_client::ascii_lower(host);
  pattern.port = *port;
  return pattern;
}

std::optional<HostPattern> parse_hashed_pattern(std::string_view piece) {
  // "|1|" salt "|" digest, both Base64.
  if (!piece.starts_with("|1|")) return std::nullopt;
  piece.remove_prefix(3);
  const std::size_t bar = piece.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  auto salt = base::base64_decode(piece.substr(0, bar), base::Base64Rules::Strict);
  auto digest = base::base64_decode(piece.substr(bar + 1), base::Base64Rules::Strict);
  if (!salt || !digest) return std::nullopt;
  HostPattern pattern;
  pattern.hashed = true;
  pattern.salt = std::move(*salt);
  pattern.digest = std::move(*digest);
  return pattern;
}

// The key words of a line: the blob decoded and checked against the named type.
std::expected<std::string, std::string> decode_key(std::string_view key_type, std::string_view key) {
  const auto blob = base::base64_decode(key, base::Base64Rules::Strict);
  if (!blob) return std::unexpected(text_string(TextId::KnownHostBadPublicKey));
  const auto named = ssh_client::blob_key_type(*blob);
  if (!named) return std::unexpected(text_string(TextId::KnownHostBadPublicKey));
  if (*named != key_type) return std::unexpected(text_string(TextId::KnownHostKeyTypeMismatch));
  return *blob;
}

StoredLine parse_stored_line(std::string raw) {
  StoredLine line;
  line.raw = std::move(raw);
  std::string_view text = ssh_client::trim_white_space(line.raw);
  if (text.empty() || text.starts_with('#')) return line;
  if (text.starts_with('@')) {
    const std::size_t end = text.find_first_of(" \t");
    const std::string_view name = text.substr(0, end);
    line.marker = name == "@revoked" ? Marker::Revoked
                  : name == "@cert-authority" ? Marker::CertAuthority
                                              : Marker::Other;
    if (line.marker == Marker::Other || end == std::string_view::npos) return line;
    text = ssh_client::trim_white_space(text.substr(end));
  }
  const auto words = ssh_client::split_white_space(text);
  if (words.size() < 3) return line;
  std::string_view hosts = words[0];
  while (true) {
    const std::size_t comma = hosts.find(',');
    const std::string_view piece = hosts.substr(0, comma);
    if (piece.starts_with('|')) {
      auto hashed = parse_hashed_pattern(piece);
      if (!hashed) return line;
      line.patterns.push_back(std::move(*hashed));
    } else {
      auto plain = parse_plain_pattern(piece);
      if (!plain) return line;
      line.patterns.push_back(std::move(*plain));
    }
    if (comma == std::string_view::npos) break;
    hosts.remove_prefix(comma + 1);
  }
  auto blob = decode_key(words[1], words[2]);
  if (!blob) return line;
  line.key_type = std::string(words[1]);
  line.public_key = std::string(words[2]);
  line.blob = std::move(*blob);
  line.parsed = true;
  return line;
}

std::vector<StoredLine> parse_file(const std::string& text) {
  std::vector<StoredLine> lines;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    lines.push_back(parse_stored_line(std::string(raw)));
  }
  return lines;
}

// A key line (no marker) whose every pattern names H at the port with that key type.
bool owned_entry_line(const StoredLine& line, std::string_view h, std::uint16_t port,
                      std::string_view key_type) {
  if (!line.parsed || line.marker != Marker::None || line.key_type != key_type) return false;
  for (const HostPattern& pattern : line.patterns) {
    if (!pattern.matches(h, port)) return false;
  }
  return true;
}

std::string normalized_host(std::string_view host) {
  return ssh_client::ascii_lower(ssh_client::trim_white_space(host));
}

std::string with_final_newline(std::string text) {
  if (!text.empty() && !text.ends_with('\n')) text += '\n';
  return text;
}

}  // namespace

std::expected<std::vector<KnownHostEntry>, std::string> parse_known_host_line(std::string_view text) {
  const auto words = ssh_client::split_white_space(text);
  if (words.empty()) return std::unexpected(text_string(TextId::KnownHostEntryMissing));
  if (words.size() == 1) return std::unexpected(text_string(TextId::KnownHostMissingKeyType));
  if (words.size() == 2) return std::unexpected(text_string(TextId::KnownHostMissingPublicKey));
  if (words[0].starts_with('@')) return std::unexpected(text_string(TextId::KnownHostMarked));
  if (words[0].starts_with('|')) return std::unexpected(text_string(TextId::KnownHostHashed));
  std::vector<HostPattern> patterns;
  std::string_view hosts = words[0];
  while (true) {
    const std::size_t comma = hosts.find(',');
    auto pattern = parse_plain_pattern(hosts.substr(0, comma));
    if (!pattern) return std::unexpected(std::move(pattern.error()));
    patterns.push_back(std::move(*pattern));
    if (comma == std::string_view::npos) break;
    hosts.remove_prefix(comma + 1);
  }
  const auto blob = decode_key(words[1], words[2]);
  if (!blob) return std::unexpected(blob.error());
  const auto fingerprint = ssh_client::sha256_fingerprint(*blob);
  if (!fingerprint) return std::unexpected(fingerprint.error());
  std::vector<KnownHostEntry> entries;
  for (const HostPattern& pattern : patterns) {
    const bool seen = std::any_of(entries.begin(), entries.end(), [&](const KnownHostEntry& e) {
      return e.host == pattern.host && e.port == pattern.port;
    });
    if (seen) continue;
    entries.push_back({pattern.host, pattern.port, std::string(words[1]), *fingerprint, std::string(words[2])});
  }
  return entries;
}

std::string host_port_label(const KnownHostEntry& entry) {
  return entry.port == 22 ? entry.host : entry.host + ":" + std::to_string(entry.port);
}

std::string known_host_line(const KnownHostEntry& entry) {
  const std::string pattern =
      entry.port == 22 ? entry.host : "[" + entry.host + "]:" + std::to_string(entry.port);
  return pattern + " " + entry.key_type + " " + entry.public_key;
}

bool looks_like_private_key(std::string_view text) {
  std::string_view first = text.substr(0, text.find('\n'));
  first = ssh_client::trim_white_space(first);
  return first.size() > 9 && first.starts_with("-----BEGIN") &&
         first.find("PRIVATE KEY") != std::string_view::npos;
}

bool is_bare_public_key(std::string_view text) {
  const auto words = ssh_client::split_white_space(text);
  if (words.size() < 2) return false;
  const auto blob = base::base64_decode(words[1], base::Base64Rules::Strict);
  return blob && ssh_client::blob_key_type(*blob).has_value();
}

std::expected<std::string, std::string> KnownHostsFile::read() const {
  const auto fail = [&](std::string_view why) {
    return std::unexpected("failed to read " + path_.string() + ": " + std::string(why));
  };
  auto text = base::read_regular_file(path_, kKnownHostsByteLimit);
  if (!text) {
    using Kind = base::RegularFileRefusal::Kind;
    switch (text.error().kind) {
      case Kind::Missing:
        return std::string();
      case Kind::NotRegularFile:
        return fail("it is not a regular file");
      case Kind::TooLarge:
        return fail("it is larger than " + std::to_string(kKnownHostsByteLimit >> 20) + " MiB");
      case Kind::Unreadable:
        return fail(text.error().error.text);
    }
  }
  if (!ssh_client::is_valid_utf8(*text)) return fail("stream did not contain valid UTF-8");
  return std::move(*text);
}

std::expected<void, std::string> KnownHostsFile::write(std::string_view text) const {
  auto written = base::write_storage_file(path_, text);
  if (!written) return std::unexpected("failed to save " + path_.string() + ": " + written.error().text);
  return {};
}

std::expected<HostKeyVerdict, std::string> KnownHostsFile::check_host_key(
    std::string_view host, std::uint16_t port, std::string_view endpoint, std::string_view key_type,
    std::string_view fingerprint, std::string_view public_key) {
  std::lock_guard lock(mutex_);
  const std::string h = normalized_host(host);
  const auto text = read();
  if (!text) return std::unexpected(text.error());
  const auto presented = base::base64_decode(public_key, base::Base64Rules::Strict);
  const auto lines = parse_file(*text);
  // A revoked key is refused wherever its line stands and whichever hosts it names.
  for (const StoredLine& line : lines) {
    if (line.parsed && line.marker == Marker::Revoked && presented && line.blob == *presented) {
      return std::unexpected("the key of " + std::string(endpoint) + " has been revoked");
    }
  }
  const StoredLine* known = nullptr;
  for (const StoredLine& line : lines) {
    if (!line.parsed || line.marker != Marker::None) continue;
    const bool names_host = std::any_of(line.patterns.begin(), line.patterns.end(),
                                        [&](const HostPattern& p) { return p.matches(h, port); });
    if (!names_host) continue;
    if (presented && line.blob == *presented) return HostKeyTrusted{};
    if (line.key_type == key_type) known = &line;
  }
  SshHostKeyPrompt prompt{h, port, std::string(endpoint), std::string(key_type),
                          std::string(fingerprint), std::string(public_key), ssh_client::HostKeyUnknown{}};
  if (known != nullptr) {
    auto known_fingerprint = ssh_client::sha256_fingerprint(known->blob);
    if (!known_fingerprint) return std::unexpected(std::move(known_fingerprint.error()));
    prompt.kind = ssh_client::HostKeyChanged{known->key_type, std::move(*known_fingerprint)};
  }
  return prompt;
}

std::expected<void, std::string> KnownHostsFile::trust_host_key(const SshHostKeyPrompt& prompt) {
  std::lock_guard lock(mutex_);
  const std::string h = normalized_host(prompt.host);
  auto text = read();
  if (!text) return std::unexpected(text.error());
  std::string out = *text;
  if (const auto* changed = std::get_if<ssh_client::HostKeyChanged>(&prompt.kind)) {
    // The changed key goes in the same write that adds the new one, so a failure never leaves
    // the host without a key.
    std::string rebuilt;
    bool dropped = false;
    for (const StoredLine& line : parse_file(*text)) {
      if (owned_entry_line(line, h, prompt.port, changed->known_key_type)) {
        dropped = true;
        continue;
      }
      rebuilt += line.raw + "\n";
    }
    if (dropped) out = std::move(rebuilt);
  }
  const KnownHostEntry entry{h, prompt.port, prompt.key_type, prompt.fingerprint, prompt.public_key};
  out = with_final_newline(std::move(out)) + known_host_line(entry) + "\n";
  return write(out);
}

std::expected<std::vector<KnownHostEntry>, std::string> KnownHostsFile::list_known_hosts() {
  std::lock_guard lock(mutex_);
  const auto text = read();
  if (!text) return std::unexpected(text.error());
  std::vector<KnownHostEntry> entries;
  for (const StoredLine& line : parse_file(*text)) {
    if (!line.parsed || line.marker != Marker::None) continue;
    const auto fingerprint = ssh_client::sha256_fingerprint(line.blob);
    if (!fingerprint) return std::unexpected(fingerprint.error());
    for (const HostPattern& pattern : line.patterns) {
      if (pattern.hashed) continue;
      entries.push_back({pattern.host, pattern.port, line.key_type, *fingerprint, line.public_key});
    }
  }
  return entries;
}

std::expected<bool, std::string> KnownHostsFile::forget_known_host(std::string_view host,
                                                                   std::uint16_t port,
                                                                   std::string_view key_type) {
  std::lock_guard lock(mutex_);
  const std::string h = normalized_host(host);
  const auto text = read();
  if (!text) return std::unexpected(text.error());
  std::string rebuilt;
  bool dropped = false;
  for (const StoredLine& line : parse_file(*text)) {
    if (owned_entry_line(line, h, port, key_type)) {
      dropped = true;
      continue;
    }
    rebuilt += line.raw + "\n";
  }
  if (!dropped) return false;
  if (auto written = write(rebuilt); !written) return std::unexpected(written.error());
  return true;
}

std::expected<KnownHostEntry, std::string> KnownHostsFile::add_known_host(std::string_view typed) {
  // Every line of a paste is checked before anything is written.
  if (ssh_client::trim_white_space(typed).empty()) return std::unexpected(text_string(TextId::KnownHostEntryMissing));
  std::vector<std::string_view> lines;
  std::optional<KnownHostEntry> first;
  std::string_view rest = typed;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = ssh_client::trim_white_space(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) continue;
    auto entries = parse_known_host_line(line);
    if (!entries) return std::unexpected(std::move(entries.error()));
    if (!first) first = entries->front();
    lines.push_back(line);
  }
  std::lock_guard lock(mutex_);
  auto text = read();
  if (!text) return std::unexpected(text.error());
  std::string out = with_final_newline(std::move(*text));
  for (const std::string_view line : lines) out += std::string(line) + "\n";
  if (auto written = write(out); !written) return std::unexpected(written.error());
  return *first;
}

namespace {
std::string not_initialized() { return text_string(TextId::KnownHostsNotInitialized); }
}  // namespace

std::expected<HostKeyVerdict, std::string> MissingKnownHostStore::check_host_key(
    std::string_view, std::uint16_t, std::string_view, std::string_view, std::string_view,
    std::string_view) {
  return std::unexpected(not_initialized());
}
std::expected<void, std::string> MissingKnownHostStore::trust_host_key(const SshHostKeyPrompt&) {
  return std::unexpected(not_initialized());
}
std::expected<std::vector<KnownHostEntry>, std::string> MissingKnownHostStore::list_known_hosts() {
  return std::unexpected(not_initialized());
}
std::expected<bool, std::string> MissingKnownHostStore::forget_known_host(std::string_view, std::uint16_t,
                                                                          std::string_view) {
  return std::unexpected(not_initialized());
}
std::expected<KnownHostEntry, std::string> MissingKnownHostStore::add_known_host(std::string_view) {
  return std::unexpected(not_initialized());
}

}  // namespace vexa::transport
