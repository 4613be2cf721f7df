#include "base/process_table.h"

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/decimal.h"
#include "base/regular_file.h"

namespace vexa::base {

namespace {

// A stat line is a few hundred bytes.
constexpr std::uint64_t kStatBound = 4096;

std::optional<pid_t> parse_pid(std::string_view text) {
  const auto value = parse_decimal<std::uint32_t>(text);
  if (!value || *value > INT_MAX) return std::nullopt;
  return static_cast<pid_t>(*value);
}

// The next field of the line, blank-separated, taken off its front.
std::string_view next_field(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) return rest = {};
  const std::size_t end = rest.find(' ', start);
  const std::string_view field = rest.substr(start, end == std::string_view::npos ? end : end - start);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return field;
}

// "PID (NAME) STATE PARENT GROUP ...": the name may hold ")" and blanks, so the fields are read
// after its last ")". None for a line cut short.
std::optional<ProcessRecord> parse_stat(pid_t pid, std::string_view line) {
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  std::string_view rest = line.substr(close + 1);
  const std::string_view state = next_field(rest);
  const auto parent = parse_pid(next_field(rest));
  const auto group = parse_pid(next_field(rest));
  if (state.size() != 1 || !parent || !group) return std::nullopt;
  return ProcessRecord{pid, *parent, *group, state[0], std::string(line.substr(open + 1, close - open - 1))};
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::expected<std::vector<ProcessRecord>, int> list_processes(const std::filesystem::path& proc) {
  const std::unique_ptr<DIR, DirCloser> folder(::opendir(proc.c_str()));
  if (!folder) return std::unexpected(errno);
  std::vector<ProcessRecord> processes;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) break;
    const auto pid = parse_pid(entry->d_name);
    if (!pid || *pid == 0) continue;
    // Any failure to read the line is the process's end, whatever the errno said.
    const auto line = read_regular_file(proc / entry->d_name / "stat", kStatBound);
    if (!line) continue;
    if (auto record = parse_stat(*pid, *line)) processes.push_back(std::move(*record));
  }
  if (errno != 0) return std::unexpected(errno);
  return processes;
}

}  // namespace vexa::base
