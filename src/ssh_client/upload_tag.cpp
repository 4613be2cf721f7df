/*
 * Gives each upload a tag that names its writer, reads such tags back out of file names, and
 * judges whether the writer is gone. A tag joins machine, pid, a random number for the process and
 * a serial. LiveUploadTag keeps a tag in a set shared by the whole process, under a mutex, for as
 * long as the object lives. The stale check looks in that set for this process's own tags and asks
 * the kernel about other pids. An upload therefore needs its LiveUploadTag before any stale check
 * meets its file, or its own process would call it abandoned.
 */
#include "ssh_client/upload_tag.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <tuple>

namespace vexa::ssh_client {

namespace {

// A missing or unreadable file gives an empty string, which this_machine takes as a cue to try its
// next source.
std::string first_line(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string link_target(const char* path) {
  char buffer[256];
  const ssize_t n = ::readlink(path, buffer, sizeof buffer);
  // readlink adds no ending null, so the string is built from the returned length.
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Hashed, so the machine's id never reaches a server. The pid namespace is part of it: a pid
// is only checked where it means the same process.
std::uint32_t this_machine() {
  static const std::uint32_t machine = [] {
    std::string id = first_line("/etc/machine-id");
    if (id.empty()) id = first_line("/var/lib/dbus/machine-id");
    if (id.empty()) {
      // Zeroed, and filled to one byte less than its size, so a name that was cut short still ends
      // in a null.
      char host[256] = {};
      ::gethostname(host, sizeof host - 1);
      id = host;
    }
    id += link_target("/proc/self/ns/pid");
    const std::uint64_t h = std::hash<std::string>{}(id);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }();
  return machine;
}

// Tells this process from an earlier one that had the same pid.
std::uint32_t this_process() {
  static const std::uint32_t process = [] {
    std::random_device device;
    return static_cast<std::uint32_t>(device());
  }();
  return process;
}

auto key(const UploadTag& t) { return std::tuple(t.machine, t.pid, t.process, t.serial); }

struct LiveTags {
  std::mutex mutex;
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint64_t>> tags;
};

LiveTags& live_tags() {
  static LiveTags live;
  return live;
}

template <class T>
bool parse_hex(std::string_view text, T& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  // The whole text must be used up: "1fz" stops at z and "0x1f" at x, so both fail. A value too
  // large for T fails through the error code.
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::string format_upload_tag(const UploadTag& tag) {
  // The longest tag takes 8+1+8+1+8+1+16 = 43 characters and a null. Pid 4660 with serial 10 gives
  // "-1234-" in the middle and "-a" at the end.
  char text[64];
  std::snprintf(text, sizeof text, "%08x-%x-%08x-%llx", static_cast<unsigned>(tag.machine),
                static_cast<unsigned>(tag.pid), static_cast<unsigned>(tag.process),
                static_cast<unsigned long long>(tag.serial));
  return text;
}

std::optional<UploadTag> parse_upload_tag(std::string_view text) {
  std::string_view parts[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t dash = text.find('-');
    // The first three parts must end at a dash and the fourth must not, so "a-b-c" fails at the
    // third part and "a-b-c-d-e" at the fourth.
    if ((dash == std::string_view::npos) != (i == 3)) return std::nullopt;
    parts[i] = text.substr(0, dash);
    text = dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
  }
  UploadTag tag;
  if (!parse_hex(parts[0], tag.machine) || !parse_hex(parts[1], tag.pid) || !parse_hex(parts[2], tag.process) ||
      !parse_hex(parts[3], tag.serial)) {
    return std::nullopt;
  }
  return tag;
}

std::optional<UploadTag> upload_tag_of(std::string_view file_name, std::string_view suffix) {
  if (!file_name.starts_with('.') || !file_name.ends_with(suffix)) return std::nullopt;
  const std::string_view stem = file_name.substr(1, file_name.size() - 1 - suffix.size());
  // The last dot, as the uploaded name may hold dots and a tag has none: with suffix ".part",
  // ".a.txt.1-2-3-4.part" leaves "a.txt.1-2-3-4" and the tag "1-2-3-4". A dot at 0 would mean an
  // empty name.
  const std::size_t dot = stem.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return parse_upload_tag(stem.substr(dot + 1));
}

UploadTag new_upload_tag() {
  static std::atomic<std::uint64_t> serial{0};
  return UploadTag{this_machine(), static_cast<std::uint32_t>(::getpid()), this_process(), serial.fetch_add(1)};
}

// The set holds a tag once, so only one object may stand for it: the first to be destroyed removes
// the entry.
LiveUploadTag::LiveUploadTag(const UploadTag& tag) : tag_(tag) {
  auto& live = live_tags();
  std::lock_guard lock(live.mutex);
  live.tags.insert(key(tag_));
}

LiveUploadTag::~LiveUploadTag() {
  auto& live = live_tags();
  std::lock_guard lock(live.mutex);
  live.tags.erase(key(tag_));
}

bool upload_tag_is_stale(const UploadTag& tag) {
  // A pid from another machine or pid namespace cannot be checked here, so its file is kept.
  if (tag.machine != this_machine()) return false;
  if (tag.pid == static_cast<std::uint32_t>(::getpid())) {
    // An earlier process with this pid has ended; this one knows what it is writing.
    if (tag.process != this_process()) return true;
    auto& live = live_tags();
    std::lock_guard lock(live.mutex);
    return !live.tags.contains(key(tag));
  }
  // A live process with that pid may be the writer (or a stranger): keep the file.
  return ::kill(static_cast<pid_t>(tag.pid), 0) != 0 && errno == ESRCH;
}

}  // namespace vexa::ssh_client
