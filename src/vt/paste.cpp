// paste: bracketed paste with the bracket protected, CR line ends, and focus reports.
#include "vt/paste.h"

#include "unicode/utf8.h"

namespace vexa::vt {

namespace {

constexpr std::string_view bracket_open = "\x1b[200~";
constexpr std::string_view bracket_close = "\x1b[201~";

bool is_c1(char32_t c) { return c >= 0x80 && c <= 0x9F; }

// The text with any bracket end taken out whole and every other ESC and C1 control dropped:
// U+009B is CSI to the program as surely as ESC [ is. A stray byte 0x80-0x9F outside any
// UTF-8 sequence is dropped too, for programs that read 8-bit controls.
void append_without_escapes(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, bracket_close.size(), bracket_close) == 0) {
      i += bracket_close.size();
      continue;
    }
    const unicode::Decoded d = unicode::decode_utf8(text, i);
    if (!unicode::is_well_formed(text, i, d)) {
      for (std::size_t k = i; k < i + d.length; ++k) {
        if (!is_c1(static_cast<unsigned char>(text[k]))) out.push_back(text[k]);
      }
    } else if (d.cp != 0x1b && !is_c1(d.cp)) {
      out.append(text, i, d.length);
    }
    i += d.length;
  }
}

}  // namespace

std::string encode_paste(std::string_view text, bool bracketed) {
  std::string out;
  if (bracketed) {
    out.reserve(text.size() + bracket_open.size() + bracket_close.size());
    out += bracket_open;
    append_without_escapes(out, text);
    out += bracket_close;
    return out;
  }
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(c == '\n' ? '\r' : c);
  }
  return out;
}

bool paste_is_safe(std::string_view text) {
  if (text.find_first_of("\r\n\x1b") != std::string_view::npos) return false;
  for (std::size_t i = 0; i < text.size();) {
    const unicode::Decoded d = unicode::decode_utf8(text, i);
    if (unicode::is_well_formed(text, i, d) ? is_c1(d.cp) : is_c1(static_cast<unsigned char>(text[i]))) return false;
    i += d.length;
  }
  return true;
}

std::string_view encode_focus(bool gained) { return gained ? "\x1b[I" : "\x1b[O"; }

}  // namespace vexa::vt
