// printable_text and single_line_text: what typed and pasted text keeps before it goes into a
// single-line field.
#pragma once

#include <string>
#include <string_view>

namespace vexa::app {

// The characters U+0020 to U+007E and from U+00A0 up, in order; malformed UTF-8 is dropped.
[[nodiscard]] std::string printable_text(std::string_view text);
// Pasted text on one line: control characters go, and a run of them between two kept
// characters becomes one space unless white space follows it; malformed UTF-8 is dropped.
[[nodiscard]] std::string single_line_text(std::string_view text);

}  // namespace vexa::app
