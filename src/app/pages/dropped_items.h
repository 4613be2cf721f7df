// Dropped items: the text a shell is given for files dropped on its pane, quoted so that the
// shell reads back the exact names whatever they hold.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace vexa::app {

// The path in POSIX single quotes, each "'" written as "'\''", followed by one space. Every
// path is quoted, so no name is ever read as an option, a glob or an expansion.
[[nodiscard]] std::string shell_quote_path(std::string_view path);

enum class DropRefusal : std::uint8_t {
  NotLocal,          // a URI that names no local file
  ControlCharacter,  // a name holding a control character other than a line break
};

// The paths, each quoted and followed by one space; all or nothing: ControlCharacter when one
// of them holds a control character. An empty list gives an empty text.
[[nodiscard]] std::expected<std::string, DropRefusal> quoted_paths_text(
    std::span<const std::string> paths);

// The quoted paths of the dropped file URIs, as quoted_paths_text gives them; NotLocal when
// one of them names no local file.
[[nodiscard]] std::expected<std::string, DropRefusal> dropped_items_text(
    std::span<const std::string> uris);

}  // namespace vexa::app
