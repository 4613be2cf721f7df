/*
 * Turns file URIs into paths and paths into quoted shell words. Every URI is decoded before any
 * path is checked for control characters, so NotLocal wins when a drop has both faults.
 */
#include "app/pages/dropped_items.h"

#include "base/links.h"

#include <vector>

namespace vexa::app {

namespace {

// C0 controls but the line feed, DEL, and C1 controls written as UTF-8: a terminal or a line
// editor could act on them while they are typed.
bool holds_control(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return true;
    if (byte == 0xc2 && i + 1 < path.size()) {
      const auto next = static_cast<unsigned char>(path[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
  }
  return false;
}

}  // namespace

std::string shell_quote_path(std::string_view path) {
  std::string quoted;
  // Three more bytes hold the two outer quotes and the space.
  quoted.reserve(path.size() + 3);
  quoted += '\'';
  for (const char c : path) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again, as nothing can be escaped
      // inside single quotes.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "' ";
  return quoted;
}

std::expected<std::string, DropRefusal> quoted_paths_text(std::span<const std::string> paths) {
  std::string text;
  for (const std::string& path : paths) {
    if (holds_control(path)) return std::unexpected(DropRefusal::ControlCharacter);
    text += shell_quote_path(path);
  }
  return text;
}

std::expected<std::string, DropRefusal> dropped_items_text(std::span<const std::string> uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    std::optional<std::string> path = base::file_url_to_path(uri);
    if (!path || path->empty() || path->front() != '/') return std::unexpected(DropRefusal::NotLocal);
    paths.push_back(std::move(*path));
  }
  return quoted_paths_text(paths);
}

}  // namespace vexa::app
