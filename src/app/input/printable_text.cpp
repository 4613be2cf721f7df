/*
 * Filters UTF-8 one decoded character at a time and copies the bytes of the kept characters
 * unchanged.
 */
#include "app/input/printable_text.h"

#include "unicode/utf8.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

// Malformed bytes decode to the replacement character, but so does a real U+FFFD in the text.
// Comparing the source bytes tells them apart, so the real one is kept.
bool malformed_at(std::string_view text, std::size_t pos, const unicode::Decoded& d) {
  return d.cp == unicode::kReplacement && !text.substr(pos, d.length).starts_with("\xEF\xBF\xBD");
}

bool control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::string printable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const unicode::Decoded d = unicode::decode_utf8(text, pos);
    if (!malformed_at(text, pos, d) && ((d.cp >= 0x20 && d.cp <= 0x7E) || d.cp >= 0xA0)) {
      out.append(text.substr(pos, d.length));
    }
    pos += d.length;
  }
  return out;
}

std::string single_line_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const unicode::Decoded d = unicode::decode_utf8(text, pos);
    // gap is left alone here, so a control run with malformed bytes in or after it still yields
    // one space.
    if (malformed_at(text, pos, d)) {
      pos += d.length;
      continue;
    }
    if (control(d.cp)) {
      gap = true;
    } else {
      // The space waits for the next kept character, so a run at the end adds nothing, and the
      // empty check drops one at the start.
      if (gap && !out.empty() && !unicode::is_white_space(d.cp)) out += ' ';
      gap = false;
      out.append(text.substr(pos, d.length));
    }
    pos += d.length;
  }
  return out;
}

}  // namespace vexa::app
