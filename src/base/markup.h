// Inline marks inside UI texts: private-use characters that the flow layout reads as styles.
// U+E000 ... U+E001 is an emphasised span; U+E002, U+E010 + k, ..., U+E003 a span in inline
// style k. strip_markup removes every mark character for plain use (measuring, copying).
#pragma once

#include <string>
#include <string_view>

namespace vexa::base {

// Number of inline styles a styled_span can name.
inline constexpr int kInlineStyleCount = 4;

// U+E000, value, U+E001. The value is an outside one (a server or file name): its own marks are
// removed first, so that it cannot end the span early or restyle what follows.
[[nodiscard]] std::string emphasize(std::string_view value);

// U+E002, U+E010 + style, value (its own marks removed), U+E003. A style outside 0..3 is fatal:
// "inline style index out of range".
[[nodiscard]] std::string styled_span(std::string_view value, int style);

// The text without the mark characters U+E000..U+E005 and U+E010..U+E0FF.
[[nodiscard]] std::string strip_markup(std::string_view text);

// The text as the flow layout draws it, for measuring: U+E000..U+E005 and the style selector
// right after a U+E002 removed; every other character (the Powerline glyphs of the private use
// area too) kept.
[[nodiscard]] std::string strip_marks(std::string_view text);

// An outside value (a title, a server or file name) made safe to put into a UI text: the mark
// characters U+E000..U+E005 removed, so that it can neither restyle the text nor swallow a
// character after it.
[[nodiscard]] std::string defuse_marks(std::string_view value);

}  // namespace vexa::base
