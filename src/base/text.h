// UI texts: the compiled-in table of English user-interface texts (src/base/texts.tsv), looked up
// by TextId (named in the generated base/text_ids.h), with named "{name}" placeholders and
// "\n"-separated list texts.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text_ids.h"

namespace vexa::base {

// One named argument of text_format: every "{name}" of the text becomes value.
struct TextArg {
  std::string_view name;
  std::string_view value;
};

// The text of that id; it lives as long as the program. Callers only use ids that the table
// holds, so an id without an entry is a broken invariant: fatal "UI text id has no entry".
[[nodiscard]] std::string_view text(TextId id) noexcept;
// The same text as a string of its own, for a caller that keeps it or builds on it.
[[nodiscard]] std::string text_string(TextId id);

// The text with every "{name}" placeholder replaced by the value of the first argument of that
// name. The text is scanned once: values are inserted as they are and never searched for
// placeholders themselves, and a placeholder without an argument stays as written.
[[nodiscard]] std::string text_format(TextId id, std::span<const TextArg> args);
[[nodiscard]] std::string text_format(TextId id, std::initializer_list<TextArg> args);

// Line `line` (from 0) of a "\n"-separated list text, without its "\n" or "\r\n" ending. A list
// shorter than that is fatal: "i18n list is missing a required line".
[[nodiscard]] std::string_view text_line(TextId id, std::size_t line) noexcept;
// The same for a value that may lie past its list (read from a file): the first line then.
[[nodiscard]] std::string_view text_line_or_first(TextId id, std::size_t line) noexcept;

namespace detail {
// text_format's substitution on any pattern (for tests and the fuzz target).
[[nodiscard]] std::string substitute(std::string_view pattern, std::span<const TextArg> args);
// text_line's split on any list text; none past the last line.
[[nodiscard]] std::optional<std::string_view> list_line(std::string_view list, std::size_t line);
}  // namespace detail

}  // namespace vexa::base
