// Reading and evaluating the OpenSSH client configuration as ssh does: lines apply while the
// last Host or Match line matched; the first value of a setting wins; an Include under a block
// that does not apply contributes nothing; a "Match final" asks for a second pass in which
// Host lines match the host name instead of the alias.
#include "transport/openssh_config.h"

#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <optional>

#include "base/regular_file.h"
#include "ssh_client/decimal.h"
#include "ssh_client/text_rules.h"

namespace vexa::transport {

namespace fs = std::filesystem;
using ssh_client::ascii_lower;

namespace {

// Include is honoured in the main file and eight levels of included files.
constexpr int kMaxIncludeDepth = 7;

fs::path home_of(const fs::path& ssh_dir) { return ssh_dir.parent_path(); }

// "~/x" (or "~\x") below the home folder; other paths as written.
std::string expand_tilde(std::string_view path, const fs::path& home) {
  if (path.size() > 1 && path[0] == '~' && (path[1] == '/' || path[1] == '\\')) {
    return (home / std::string(path.substr(2))).string();
  }
  return std::string(path);
}

std::vector<fs::path> expand_include(const fs::path& pattern) {
  std::vector<fs::path> paths;
  glob_t found{};
  if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) paths.emplace_back(found.gl_pathv[i]);
  }
  ::globfree(&found);
  return paths;
}

using Reason = ConfigRefusal::Reason;

// One reading: the files within the bounds, and the refusals of the others.
class Reader {
 public:
  explicit Reader(ConfigContext& context) : context_(context) {}

  void parse_file(const fs::path& path, int depth, std::vector<ConfigItem>& out) {
    const auto text = read_file(path);
    if (!text) return;
    std::string_view rest(*text);
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      parse_line(line, depth, out);
    }
  }

 private:
  void parse_line(std::string_view line, int depth, std::vector<ConfigItem>& out) {
    ConfigItem item;
    std::string keyword;
    // ssh refuses a configuration with an unterminated quote; here only that line is skipped.
    if (!detail::split_config_line(line, keyword, item.args)) return;
    if (keyword == "host") {
      item.kind = ConfigItem::Kind::Host;
    } else if (keyword == "match") {
      item.kind = ConfigItem::Kind::Match;
    } else if (keyword == "include") {
      item.kind = ConfigItem::Kind::Include;
      for (const std::string& word : item.args) {
        const fs::path pattern = config_include_path(word, context_.ssh_dir);
        if (depth > kMaxIncludeDepth) {
          refuse(pattern, Reason::TooDeep);
          continue;
        }
        for (const fs::path& included : expand_include(pattern)) {
          parse_file(included, depth + 1, item.included.emplace_back());
        }
      }
      if (depth > kMaxIncludeDepth) return;
    } else {
      if (item.args.empty()) return;
      item.kind = ConfigItem::Kind::Option;
      item.keyword = keyword;
    }
    out.push_back(std::move(item));
  }

  // The file's text; none for a missing file (ssh skips it too), and a refusal for any other
  // that is not read.
  std::optional<std::string> read_file(const fs::path& path) {
    if (context_.files_read >= kConfigFileLimit) return refuse(path, Reason::TooManyFiles);
    ++context_.files_read;
    const std::uint64_t left = kConfigTotalByteLimit - context_.bytes_read;
    auto text = base::read_regular_file(path, std::min(kConfigFileByteLimit, left));
    if (!text) {
      using Kind = base::RegularFileRefusal::Kind;
      switch (text.error().kind) {
        case Kind::Missing:
          return std::nullopt;
        case Kind::NotRegularFile:
          return refuse(path, Reason::NotRegularFile);
        case Kind::TooLarge:
          return refuse(path, text.error().size > kConfigFileByteLimit ? Reason::TooLarge
                                                                       : Reason::TotalTooLarge);
        case Kind::Unreadable:
          return refuse(path, Reason::Unreadable, text.error().error.short_text());
      }
    }
    context_.bytes_read += text->size();
    if (!ssh_client::is_valid_utf8(*text)) return refuse(path, Reason::NotUtf8);
    return std::move(*text);
  }

  // Keeps the refusal unless it repeats one kept (the same Include line met again, or the file
  // count's end, which is told once).
  std::nullopt_t refuse(const fs::path& path, Reason reason, std::string error = {}) {
    std::vector<ConfigRefusal>& kept = context_.refused;
    const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const ConfigRefusal& r) {
      return r.reason == reason && (reason == Reason::TooManyFiles || r.path == path.string());
    });
    if (repeated) return std::nullopt;
    if (kept.size() < kConfigRefusalsKept) {
      kept.push_back({path.string(), reason, std::move(error)});
    } else {
      context_.more_refused = true;
    }
    return std::nullopt;
  }

  ConfigContext& context_;
};

// ssh's pattern-list test: comma-separated patterns, "!" negates; a matching negated pattern
// refuses outright. `fold` compares ASCII letters without case.
bool pattern_list_matches(std::string_view text, std::string_view list, bool fold) {
  const std::string subject = fold ? ascii_lower(text) : std::string(text);
  bool positive = false;
  while (true) {
    const std::size_t comma = list.find(',');
    std::string_view pattern = list.substr(0, comma);
    const bool negated = !pattern.empty() && pattern.front() == '!';
    if (negated) pattern.remove_prefix(1);
    const std::string folded = fold ? ascii_lower(pattern) : std::string(pattern);
    if (config_host_pattern_matches(folded, subject)) {
      if (negated) return false;
      positive = true;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return positive;
}

// A time as ssh writes it: numbers, each with an optional unit (s, m, h, d or w in either case;
// none is seconds), added up, within the range of an int.
std::optional<std::chrono::seconds> parse_config_time(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t total = 0;
  while (!text.empty()) {
    std::size_t digits = text.front() == '+' ? 1 : 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const auto number = ssh_client::parse_decimal<std::uint32_t>(text.substr(0, digits));
    if (!number) return std::nullopt;
    text.remove_prefix(digits);
    std::uint64_t unit = 1;
    if (!text.empty() && text.front() != '+' && (text.front() < '0' || text.front() > '9')) {
      switch (text.front() | 0x20) {
        case 's':
          unit = 1;
          break;
        case 'm':
          unit = 60;
          break;
        case 'h':
          unit = 3600;
          break;
        case 'd':
          unit = 86400;
          break;
        case 'w':
          unit = 604800;
          break;
        default:
          return std::nullopt;
      }
      text.remove_prefix(1);
    }
    total += *number * unit;
    if (total > INT_MAX) return std::nullopt;
  }
  return std::chrono::seconds(total);
}

// A count as ssh writes it: a decimal within the range of an int.
std::optional<std::uint32_t> parse_config_count(std::string_view text) {
  const auto count = ssh_client::parse_decimal<std::uint32_t>(text);
  if (!count || *count > INT_MAX) return std::nullopt;
  return count;
}

// What the lines set so far; the first value of each wins.
struct Settings {
  std::optional<std::string> hostname;
  std::optional<std::string> user;
  std::optional<std::uint16_t> port;
  std::vector<std::string> identity_files;
  // ProxyJump and ProxyCommand share one setting, as in ssh: the first of either wins.
  std::optional<std::string> proxy_jump;
  std::optional<std::string> proxy_command;
  std::optional<bool> identities_only;
  std::optional<std::chrono::seconds> server_alive_interval;
  std::optional<std::uint32_t> server_alive_count_max;

  void apply(const ConfigItem& item) {
    const std::string& value = item.args.front();
    if (item.keyword == "hostname") {
      if (!hostname && !value.empty()) hostname = value;
    } else if (item.keyword == "user") {
      if (!user && !value.empty()) user = value;
    } else if (item.keyword == "port") {
      if (!port) port = parse_config_port(value);
    } else if (item.keyword == "identityfile") {
      identity_files.push_back(value);
    } else if (item.keyword == "identitiesonly") {
      if (!identities_only) identities_only = ascii_lower(value) == "yes";
    } else if (item.keyword == "proxyjump") {
      if (!proxy_jump && !proxy_command) proxy_jump = value;
    } else if (item.keyword == "proxycommand") {
      if (!proxy_jump && !proxy_command) proxy_command = value;
    } else if (item.keyword == "serveraliveinterval") {
      if (!server_alive_interval) server_alive_interval = parse_config_time(value);
    } else if (item.keyword == "serveralivecountmax") {
      if (!server_alive_count_max) server_alive_count_max = parse_config_count(value);
    }
  }
};

// Replaces "%h" by the alias and "%%" by "%" in a HostName value.
std::string expand_hostname(std::string_view value, std::string_view alias) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 1 < value.size() && (value[i + 1] == 'h' || value[i + 1] == '%')) {
      out += value[i + 1] == 'h' ? std::string(alias) : "%";
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

// One evaluation pass over the lines.
class Evaluator {
 public:
  Evaluator(const ConfigContext& context, std::string_view alias)
      : context_(context), alias_(alias), host_(alias) {}

  void run_pass(bool final_pass) {
    final_pass_ = final_pass;
    bool active = true;
    walk(context_.items, active, false);
  }

  // After the first pass: Host lines of a final pass match the host name.
  void enter_final_pass() { host_ = current_host(); }

  bool wants_final_pass() const { return wants_final_pass_; }
  Settings& settings() { return settings_; }

  // The host as ssh knows it now: the expanded HostName, lower-cased, or the alias.
  std::string current_host() const {
    return ascii_lower(settings_.hostname ? expand_hostname(*settings_.hostname, alias_) : alias_);
  }

 private:
  void walk(const std::vector<ConfigItem>& items, bool& active, bool never_match) {
    for (const ConfigItem& item : items) {
      switch (item.kind) {
        case ConfigItem::Kind::Host: active = !never_match && host_matches(item.args); break;
        case ConfigItem::Kind::Match: active = match_applies(item.args) && !never_match; break;
        case ConfigItem::Kind::Option:
          if (active) settings_.apply(item);
          break;
        case ConfigItem::Kind::Include: {
          // Each included file starts, and the including file resumes, with the state of the
          // Include line.
          const bool outer = active;
          for (const auto& file : item.included) {
            walk(file, active, never_match || !outer);
            active = outer;
          }
          break;
        }
      }
    }
  }

  bool host_matches(const std::vector<std::string>& patterns) const {
    bool positive = false;
    for (std::string_view pattern : patterns) {
      const bool negated = !pattern.empty() && pattern.front() == '!';
      if (negated) pattern.remove_prefix(1);
      if (config_host_pattern_matches(pattern, host_)) {
        if (negated) return false;
        positive = true;
      }
    }
    return positive;
  }

  // The criteria of a Match line, all of which must hold. "exec" never holds: commands from the
  // configuration are not run. An unknown criterion makes the block not apply.
  bool match_applies(const std::vector<std::string>& criteria) {
    bool result = true;
    std::size_t attributes = 0;
    for (std::size_t i = 0; i < criteria.size(); ++i) {
      std::string_view attribute = criteria[i];
      const bool negated = !attribute.empty() && attribute.front() == '!';
      if (negated) attribute.remove_prefix(1);
      const std::string name = ascii_lower(attribute);
      if (name == "all") {
        if (attributes > 0 || i + 1 < criteria.size()) return false;
        return result && !negated;
      }
      ++attributes;
      if (name == "canonical" || name == "final") {
        if (name == "final") wants_final_pass_ = true;
        if (final_pass_ == negated) result = false;
        continue;
      }
      if (i + 1 >= criteria.size()) return false;
      const std::string_view argument = criteria[++i];
      bool holds = false;
      if (name == "host") {
        holds = pattern_list_matches(final_pass_ ? host_ : current_host(), argument, true);
      } else if (name == "originalhost") {
        holds = pattern_list_matches(alias_, argument, true);
      } else if (name == "user") {
        holds = pattern_list_matches(settings_.user.value_or(context_.default_user), argument, false);
      } else if (name == "localuser") {
        holds = pattern_list_matches(context_.default_user, argument, false);
      } else if (name == "exec") {
        holds = false;
      } else {
        return false;
      }
      if (holds == negated) result = false;
    }
    return attributes > 0 && result;
  }

  const ConfigContext& context_;
  std::string alias_;
  std::string host_;  // what Host lines match
  Settings settings_;
  bool final_pass_ = false;
  bool wants_final_pass_ = false;
};

std::string local_host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// ssh's expansion of an IdentityFile value: a leading "~/" first, then the %-tokens and
// ${NAME} variables. A token ssh does not know here is left as written.
std::string expand_identity_file(std::string_view value, const HostConfig& host,
                                 const ConfigContext& context) {
  const std::string home = home_of(context.ssh_dir).string();
  const std::string tilde = expand_tilde(value, home);
  std::string out;
  std::string_view rest(tilde);
  while (!rest.empty()) {
    if (rest.size() >= 2 && rest[0] == '%') {
      const std::string local = local_host_name();
      std::optional<std::string> token;
      switch (rest[1]) {
        case '%': token = "%"; break;
        case 'd': token = home; break;
        case 'h': token = host.hostname; break;
        case 'n': case 'k': token = host.alias; break;
        case 'p': token = std::to_string(host.port); break;
        case 'r': token = host.user; break;
        case 'u': token = context.default_user; break;
        case 'i': token = std::to_string(::getuid()); break;
        case 'l': token = local; break;
        case 'L': token = local.substr(0, local.find('.')); break;
        default: break;
      }
      if (token) {
        out += *token;
        rest.remove_prefix(2);
        continue;
      }
    }
    if (rest.size() >= 3 && rest.substr(0, 2) == "${") {
      const std::size_t close = rest.find('}');
      if (close != std::string_view::npos) {
        const std::string name(rest.substr(2, close - 2));
        if (const char* variable = std::getenv(name.c_str())) {
          out += variable;
          rest.remove_prefix(close + 1);
          continue;
        }
      }
    }
    out += rest.front();
    rest.remove_prefix(1);
  }
  return out;
}

void collect_hosts(const std::vector<ConfigItem>& items, std::vector<std::string>& out) {
  for (const ConfigItem& item : items) {
    for (const auto& file : item.included) collect_hosts(file, out);
    if (item.kind != ConfigItem::Kind::Host) continue;
    for (const std::string& pattern : item.args) {
      if (pattern.find_first_of("*?") != std::string::npos) continue;
      if (!pattern.empty() && pattern.front() == '!') continue;
      if (std::find(out.begin(), out.end(), pattern) != out.end()) continue;
      out.push_back(pattern);
    }
  }
}

}  // namespace

namespace detail {

bool split_config_line(std::string_view line, std::string& keyword, std::vector<std::string>& args) {
  line = ssh_client::trim_white_space(line);
  if (line.empty() || line.front() == '#') return false;
  std::size_t keyword_end = 0;
  while (keyword_end < line.size()) {
    const auto c = ssh_client::first_utf8_char(line.substr(keyword_end));
    if (c.value == '=' || ssh_client::is_white_space(c.value)) break;
    keyword_end += c.length;
  }
  keyword = ascii_lower(line.substr(0, keyword_end));
  std::string_view rest = line.substr(keyword_end);
  while (!rest.empty()) {
    const auto c = ssh_client::first_utf8_char(rest);
    if (c.value != '=' && !ssh_client::is_white_space(c.value)) break;
    rest.remove_prefix(c.length);
  }
  return split_config_args(rest, args);
}

bool split_config_args(std::string_view text, std::vector<std::string>& out) {
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size() || text[i] == '#') return true;
    std::string word;
    char quote = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\\' && i + 1 < text.size()) {
        const char next = text[i + 1];
        if (next == '\'' || next == '"' || next == '\\' || (quote == 0 && next == ' ')) ++i;
        word += text[i];
      } else if (quote == 0 && (c == ' ' || c == '\t')) {
        break;
      } else if (quote == 0 && (c == '"' || c == '\'')) {
        quote = c;
      } else if (quote != 0 && c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    }
    if (quote != 0) return false;
    out.push_back(std::move(word));
  }
}

}  // namespace detail

std::optional<std::uint16_t> parse_config_port(std::string_view text) {
  return ssh_client::parse_decimal<std::uint16_t>(text);
}

bool config_host_pattern_matches(std::string_view pattern, std::string_view text) {
  // Greedy match with backtracking to the last "*".
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      if (pattern[p] == '?') {
        // "?" takes one whole character.
        t += ssh_client::first_utf8_char(text.substr(t)).length;
      } else {
        ++t;
      }
      ++p;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      resume += ssh_client::first_utf8_char(text.substr(resume)).length;
      t = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

ConfigContext read_openssh_config(const fs::path& ssh_dir, std::string default_user) {
  ConfigContext context;
  context.ssh_dir = ssh_dir;
  context.default_user = std::move(default_user);
  Reader(context).parse_file(ssh_dir / "config", 0, context.items);
  return context;
}

fs::path config_include_path(std::string_view word, const fs::path& ssh_dir) {
  fs::path path = expand_tilde(word, home_of(ssh_dir));
  if (path.is_relative()) path = ssh_dir / path;
  return path;
}

HostConfig apply_config_block(const ConfigContext& context, std::string_view alias) {
  Evaluator evaluator(context, alias);
  evaluator.run_pass(false);
  if (evaluator.wants_final_pass()) {
    evaluator.enter_final_pass();
    evaluator.run_pass(true);
  }
  Settings& settings = evaluator.settings();
  HostConfig host;
  host.alias = std::string(alias);
  host.hostname = evaluator.current_host();
  host.user = settings.user.value_or(context.default_user);
  host.port = settings.port.value_or(22);
  host.identities_only = settings.identities_only.value_or(false);
  host.proxy_command = settings.proxy_command && ascii_lower(*settings.proxy_command) != "none";
  host.server_alive_interval = settings.server_alive_interval;
  host.server_alive_count_max = settings.server_alive_count_max;
  if (settings.proxy_jump && ascii_lower(*settings.proxy_jump) != "none") {
    std::string_view list = *settings.proxy_jump;
    while (true) {
      const std::size_t comma = list.find(',');
      const std::string_view hop = ssh_client::trim_white_space(list.substr(0, comma));
      if (!hop.empty()) host.proxy_jump.emplace_back(hop);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  for (const std::string& raw : settings.identity_files) {
    std::string path = expand_identity_file(raw, host, context);
    if (std::find(host.identity_files.begin(), host.identity_files.end(), path) ==
        host.identity_files.end()) {
      host.identity_files.push_back(std::move(path));
    }
  }
  return host;
}

std::vector<std::string> collect_config_hosts(const ConfigContext& context) {
  std::vector<std::string> aliases;
  collect_hosts(context.items, aliases);
  return aliases;
}

}  // namespace vexa::transport
