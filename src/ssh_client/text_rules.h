// Text rules of the SSH side: UTF-8 decoding, Unicode White_Space, control characters, and the
// trimming and splitting built on them (configuration files, known hosts, notice texts). The
// Unicode facts come from src/unicode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "unicode/utf8.h"
#include "unicode/white_space.h"

namespace vexa::ssh_client {

// Whether the code point has the Unicode White_Space property.
using unicode::is_white_space;

// A control character: below U+0020, or U+007F to U+009F.
[[nodiscard]] bool is_control_char(char32_t c);

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
using unicode::is_valid_utf8;

// Whether the text (valid UTF-8) holds a control character.
[[nodiscard]] bool has_control_char(std::string_view text);
// The text with its control characters and backslashes written out: \n, \r, \t, \\, else
// \xNN below U+0080 and \uNNNN above, so an odd name shows what it holds.
[[nodiscard]] std::string escape_control_chars(std::string_view text);

// The text without Unicode white space at both ends; ill-formed bytes are never white space.
using unicode::trim_white_space;

// The pieces between runs of Unicode white space; no empty pieces.
using unicode::split_white_space;

// The first code point of a UTF-8 text and its length; U+FFFD, length 1 and not valid for a
// byte that does not start a well-formed sequence (a literal U+FFFD is valid).
struct Utf8Char {
  char32_t value;
  std::size_t length;
  bool valid;
};
[[nodiscard]] Utf8Char first_utf8_char(std::string_view text);

// ASCII lower-casing; other bytes unchanged.
[[nodiscard]] std::string ascii_lower(std::string_view text);

}  // namespace vexa::ssh_client
