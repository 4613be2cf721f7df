// Loading, checking, numbering and rewriting the saved forwards.
#include "transport/forward_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/io_error.h"
#include "base/storage_file.h"
#include "base/text.h"
#include "base/unique_fd.h"
#include "ssh_client/text_rules.h"

namespace vexa::transport {

namespace {

constexpr std::string_view kPoisoned = "SSH forward store lock is poisoned";
constexpr std::string_view kLoadFailed = "failed to load SSH forwards: ";
constexpr std::string_view kSaveFailed = "failed to save SSH forwards: ";

// The whole file, none when it does not exist, or the error's text.
std::expected<std::optional<std::string>, std::string> read_whole_file(const std::filesystem::path& path) {
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return std::unexpected(base::IoError::from_errno(errno).text);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(base::IoError::from_errno(errno).text);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return std::optional<std::string>(std::move(text));
}

// Port clashes: a remote forward with another remote forward of the same server; a local or
// proxy forward with any forward on this device.
std::optional<std::string> port_clash(const std::vector<SavedForward>& saved, const SavedForward& candidate) {
  const std::string port = std::to_string(candidate.port);
  for (const auto& other : saved) {
    if (other.id == candidate.id || other.port != candidate.port) continue;
    if (candidate.kind == ForwardKind::Remote) {
      if (other.kind == ForwardKind::Remote && other.server_id == candidate.server_id) {
        return base::text_format(base::TextId::PortTakenOnServer, {{"port", port}});
      }
    } else if (other.kind != ForwardKind::Remote) {
      return base::text_format(base::TextId::PortTakenHere, {{"port", port}});
    }
  }
  return std::nullopt;
}

}  // namespace

ForwardFileContent parse_forward_file(std::string_view text) {
  ForwardFileContent content;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto forward = parse_forward_line(line);
    if (forward) {
      content.forwards.push_back(std::move(*forward));
    } else {
      content.skipped.push_back({number, forward.error()});
    }
  }
  return content;
}

std::expected<std::vector<SavedForward>, std::string> ForwardStore::load() const {
  if (!path_) return memory_;
  auto text = read_whole_file(*path_);
  if (!text) return std::unexpected(std::string(kLoadFailed) + text.error());
  if (!*text) return std::vector<SavedForward>{};
  if (!ssh_client::is_valid_utf8(**text)) {
    return std::unexpected(std::string(kLoadFailed) + "the file is not valid UTF-8");
  }
  return parse_forward_file(**text).forwards;
}

std::expected<void, std::string> ForwardStore::save(const std::vector<SavedForward>& forwards) {
  if (!path_) {
    memory_ = forwards;
    return {};
  }
  std::string text;
  for (const auto& forward : forwards) text += format_forward_line(forward);
  auto written = base::write_storage_file(*path_, text);
  if (!written) return std::unexpected(std::string(kSaveFailed) + written.error().text);
  return {};
}

std::expected<std::vector<SavedForward>, std::string> ForwardStore::list_forwards() {
  auto guard = mutex_.lock();
  if (!guard) return std::unexpected(std::string(kPoisoned));
  return load();
}

std::expected<std::uint64_t, std::string> ForwardStore::validate_and_store_forward(SavedForward candidate) {
  auto guard = mutex_.lock();
  if (!guard) return std::unexpected(std::string(kPoisoned));
  auto saved = load();
  if (!saved) return std::unexpected(std::move(saved.error()));

  if (candidate.port == 0) return std::unexpected(base::text_string(base::TextId::PortZero));
  if (candidate.kind == ForwardKind::Proxy) {
    candidate.destination.reset();
  } else {
    if (!candidate.destination) return std::unexpected(base::text_string(base::TextId::EnterDestination));
    auto checked = normalize_destination(std::move(*candidate.destination));
    if (!checked) return std::unexpected(std::move(checked.error()));
    candidate.destination = std::move(*checked);
  }
  if (auto clash = port_clash(*saved, candidate)) return std::unexpected(std::move(*clash));
  candidate.name = clean_forward_name(candidate.name);

  if (candidate.id == 0) {
    std::uint64_t largest = 0;
    for (const auto& forward : *saved) largest = std::max(largest, forward.id);
    candidate.id = largest + 1;
    saved->push_back(candidate);
  } else {
    const auto same = std::ranges::find(*saved, candidate.id, &SavedForward::id);
    if (same == saved->end()) return std::unexpected(base::text_string(base::TextId::ForwardNoLongerSaved));
    *same = candidate;
  }
  auto written = save(*saved);
  if (!written) return std::unexpected(std::move(written.error()));
  return candidate.id;
}

template <class Match>
std::expected<std::vector<SavedForward>, std::string> ForwardStore::remove_matching(Match match) {
  auto guard = mutex_.lock();
  if (!guard) return std::unexpected(std::string(kPoisoned));
  auto saved = load();
  if (!saved) return std::unexpected(std::move(saved.error()));
  std::vector<SavedForward> removed;
  std::vector<SavedForward> kept;
  for (auto& forward : *saved) (match(forward) ? removed : kept).push_back(std::move(forward));
  // Written also when nothing matched, so that skipped lines leave the file.
  auto written = save(kept);
  if (!written) return std::unexpected(std::move(written.error()));
  return removed;
}

std::expected<std::vector<SavedForward>, std::string> ForwardStore::remove_by_id(std::uint64_t id) {
  return remove_matching([id](const SavedForward& forward) { return forward.id == id; });
}

std::expected<std::vector<SavedForward>, std::string> ForwardStore::remove_by_server(std::uint64_t server_id) {
  return remove_matching([server_id](const SavedForward& forward) { return forward.server_id == server_id; });
}

}  // namespace vexa::transport
