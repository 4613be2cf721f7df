// The user's OpenSSH client configuration ("config" in the ".ssh" folder, with its Include
// files), read the way the ssh command reads it, and the settings it gives one host alias.
// Only HostName, User, Port, IdentityFile, IdentitiesOnly, ProxyJump, ServerAliveInterval and
// ServerAliveCountMax are taken, and whether a ProxyCommand is set (it is never run); Host and
// Match blocks decide where they apply. Nothing is ever written, and nothing is cached.
// The files come from outside: only regular files are read, each and all of them within bounds,
// and a file left unread is reported beside what the others gave.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::transport {

// Bounds on one reading, far above real configurations: a file's size, the bytes of all files
// together, and the files that the main file and its Include lines may name (without this an
// Include tree multiplies: ten files that each include all ten are 10^8 reads at depth eight).
inline constexpr std::uint64_t kConfigFileByteLimit = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kConfigTotalByteLimit = std::uint64_t{8} << 20;
inline constexpr std::size_t kConfigFileLimit = 1024;
// The refusals one reading keeps to tell.
inline constexpr std::size_t kConfigRefusalsKept = 16;

// A file of the configuration that was not read, and why.
struct ConfigRefusal {
  enum class Reason {
    NotRegularFile,
    TooLarge,
    TotalTooLarge,
    TooManyFiles,
    TooDeep,
    NotUtf8,
    Unreadable
  };
  std::string path;
  Reason reason = Reason::Unreadable;
  std::string error;  // Unreadable: the system's text
};

// One line of a configuration file; an Include holds the lines of each file it named.
struct ConfigItem {
  enum class Kind { Host, Match, Option, Include };
  Kind kind = Kind::Option;
  std::string keyword;            // lower-cased (Option only)
  std::vector<std::string> args;  // patterns, criteria, values or include paths
  std::vector<std::vector<ConfigItem>> included;  // Include: the lines of each file it named
};

struct ConfigContext {
  std::vector<ConfigItem> items;
  std::filesystem::path ssh_dir;
  std::string default_user;  // the local user; may be empty
  // The reading's refusals, each told once, kConfigRefusalsKept at most; more_refused: there
  // were others.
  std::vector<ConfigRefusal> refused;
  bool more_refused = false;
  // What the reading cost: the files it looked at and the bytes of those it read.
  std::size_t files_read = 0;
  std::uint64_t bytes_read = 0;
};

// The settings for one alias.
struct HostConfig {
  std::string alias;
  std::string hostname;
  std::string user;
  std::vector<std::string> identity_files;  // expanded, no duplicates, first-seen order
  std::vector<std::string> proxy_jump;      // hop texts
  std::uint16_t port = 22;
  bool identities_only = false;
  // A ProxyCommand other than "none" came before any ProxyJump: the host is reached through
  // a command, which is not run.
  bool proxy_command = false;
  // As written; none where the configuration says nothing.
  std::optional<std::chrono::seconds> server_alive_interval;
  std::optional<std::uint32_t> server_alive_count_max;
};

// Reads ssh_dir/"config" and its includes. A missing file gives nothing; any other file that
// cannot be read within the bounds gives nothing and a refusal.
[[nodiscard]] ConfigContext read_openssh_config(const std::filesystem::path& ssh_dir,
                                                std::string default_user);

// An Include word as a path: "~/" below the home folder, a relative one below the ssh folder.
[[nodiscard]] std::filesystem::path config_include_path(std::string_view word,
                                                        const std::filesystem::path& ssh_dir);

// The settings the configuration gives the alias.
[[nodiscard]] HostConfig apply_config_block(const ConfigContext& context, std::string_view alias);

// A Host pattern test: "*" any run, "?" any one character, compared as written (letter case
// counts, as in ssh).
[[nodiscard]] bool config_host_pattern_matches(std::string_view pattern, std::string_view text);

// The concrete aliases of every Host line (no wildcard, not negated), first appearance first.
[[nodiscard]] std::vector<std::string> collect_config_hosts(const ConfigContext& context);

// A port as the configuration writes it: decimal 0..65535, one leading "+" allowed.
[[nodiscard]] std::optional<std::uint16_t> parse_config_port(std::string_view text);

namespace detail {
// One line's arguments split as ssh splits them: white space separates, quotes group, a
// backslash escapes a quote, a backslash or (outside quotes) a space, and a word starting
// with "#" ends the line. False for an unterminated quote.
[[nodiscard]] bool split_config_args(std::string_view text, std::vector<std::string>& out);
// One line as its keyword (lower-cased; "=" or white space ends it) and its arguments. False for
// a blank line, a comment or an unterminated quote.
[[nodiscard]] bool split_config_line(std::string_view line, std::string& keyword,
                                     std::vector<std::string>& args);
}  // namespace detail

}  // namespace vexa::transport
