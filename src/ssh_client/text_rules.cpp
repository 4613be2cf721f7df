// Control characters and code points one at a time.
#include "ssh_client/text_rules.h"

namespace vexa::ssh_client {

bool is_control_char(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

Utf8Char first_utf8_char(std::string_view text) {
  if (text.empty()) return {0, 0, false};
  // The code point alone cannot tell a literal U+FFFD from bad input, hence the separate check
  // below: EF BF BD gives {U+FFFD, 3, true}, a lone 80 gives {U+FFFD, 1, false}.
  const unicode::Decoded d = unicode::decode_utf8(text, 0);
  // Callers step over ill-formed input a byte at a time, whatever the subpart's length.
  if (!unicode::is_well_formed(text, 0, d)) return {unicode::kReplacement, 1, false};
  return {d.cp, d.length, true};
}

bool has_control_char(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // Whole characters are tested, not bytes: U+00C0 is C3 80, and its second byte alone would
    // look like a C1 control.
    const unicode::Decoded d = unicode::decode_utf8(text, pos);
    if (is_control_char(d.cp)) return true;
    pos += d.length;
  }
  return false;
}

std::string escape_control_chars(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const unicode::Decoded d = unicode::decode_utf8(text, pos);
    const std::string_view bytes = text.substr(pos, d.length);
    // Moved on before the switch, whose continue statements go straight to the next character.
    pos += d.length;
    switch (d.cp) {
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (!is_control_char(d.cp)) {
      out += bytes;
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += d.cp < 0x80 ? "\\x" : "\\u00";
    out += kHex[(d.cp >> 4) & 0xF];
    out += kHex[d.cp & 0xF];
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace vexa::ssh_client
