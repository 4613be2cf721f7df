// Clipboard content: media types as the clipboard names them, and its text's line breaks.
#pragma once

#include <string>
#include <string_view>

namespace vexa::base {

// The part before the first ";" is compared, trimmed, without regard to ASCII case:
// "text/plain; charset=utf-8" is text, " IMAGE/PNG " is PNG.
[[nodiscard]] bool is_text_content_type(std::string_view type);
[[nodiscard]] bool is_png_content_type(std::string_view type);

// Every "\r\n" and every other "\r" becomes "\n"; nothing else changes.
[[nodiscard]] std::string normalize_newlines(std::string_view text);

}  // namespace vexa::base
