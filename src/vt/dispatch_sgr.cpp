// dispatch_sgr: SGR, with 16, 256 and 24-bit colours in both the semicolon and colon forms,
// and underline styles and colour.
#include "vt/detail/dispatch.h"

namespace vexa::vt {

namespace {

// Reads an extended colour (38, 48, 58) starting at parameter i; advances i past it.
// Returns none for a malformed one.
[[gnu::always_inline]] inline std::optional<Color> extended_color(const Params& p, std::size_t& i) {
  // The field after the code decides the form: joined by a colon it is a group with a known end,
  // otherwise the colour is spread over the following parameters.
  if (p.is_sub(i + 1)) {
    // Colon form: 38:5:n, 38:2:cs:r:g:b, and 38:2:r:g:b as some programs write it.
    std::size_t n = p.group_size(i);
    std::size_t start = i;
    // Moving i to the last field before checking anything means a bad colour is dropped with its
    // whole group: 38:5:300;1 keeps the old colour and still turns on bold.
    i += n - 1;
    std::uint32_t kind = p.at(start + 1);
    if (kind == 5 && n >= 3) {
      if (p.at(start + 2) > 255) return std::nullopt;
      return Color::palette_index(static_cast<std::uint8_t>(p.at(start + 2)));
    }
    if (kind == 2 && n >= 5) {
      // Six fields include a colour space, which is skipped: 38:2:0:10:20:30 reads red from the
      // fourth field, 38:2:10:20:30 from the third.
      std::size_t r = n >= 6 ? start + 3 : start + 2;
      if (p.at(r) > 255 || p.at(r + 1) > 255 || p.at(r + 2) > 255) return std::nullopt;
      return Color::rgb_value(static_cast<std::uint8_t>(p.at(r)),
                              static_cast<std::uint8_t>(p.at(r + 1)),
                              static_cast<std::uint8_t>(p.at(r + 2)));
    }
    return std::nullopt;
  }
  std::uint32_t kind = p.at(i + 1);
  if (kind == 5) {
    // A sequence cut short ends here. Setting i to the size stops the caller's loop, so the
    // leftover fields are not run as SGR codes of their own.
    if (i + 2 >= p.size()) {
      i = p.size();
      return std::nullopt;
    }
    std::uint32_t v = p.at(i + 2);
    i += 2;
    if (v > 255) return std::nullopt;
    return Color::palette_index(static_cast<std::uint8_t>(v));
  }
  if (kind == 2) {
    if (i + 4 >= p.size()) {
      i = p.size();
      return std::nullopt;
    }
    std::uint32_t r = p.at(i + 2), g = p.at(i + 3), b = p.at(i + 4);
    // From 38;2;10;20;30 at i = 0 this leaves i at 4, on blue, and the caller's loop steps past
    // it. It comes before the range check so that bad values are consumed too.
    i += 4;
    if (r > 255 || g > 255 || b > 255) return std::nullopt;
    return Color::rgb_value(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                            static_cast<std::uint8_t>(b));
  }
  // Unknown colour space: the rest of the sequence cannot be trusted.
  i = p.size();
  return std::nullopt;
}

}  // namespace

void Dispatch::select_graphic_rendition(const Params& p) {
  Screen& s = t.screen_;
  // The pen is edited in place through this reference, so both ways out of the method end with
  // commit_pen.
  Style& st = s.pen();
  if (p.empty()) {
    st = Style{};
    s.commit_pen();
    return;
  }
  // Parameters apply from left to right, so 1;0;3 leaves italic on but not bold.
  for (std::size_t i = 0; i < p.size(); ++i) {
    std::uint32_t v = p.at(i);
    switch (v) {
      case 0: st = Style{}; break;
      case 1: st.flags |= attr::bold; break;
      case 2: st.flags |= attr::faint; break;
      case 3: st.flags |= attr::italic; break;
      case 4:
        if (p.is_sub(i + 1)) {
          std::uint32_t kind = p.at(i + 1);
          // A style above 5 keeps the current underline, yet its sub-parameter is still skipped,
          // so 4:9 does not go on to run 9 as strikethrough.
          st.underline = kind <= 5 ? static_cast<Underline>(kind) : st.underline;
          i += p.group_size(i) - 1;
        } else {
          st.underline = Underline::single;
        }
        break;
      // Slow and rapid blink share one flag, so DECRQSS reports both as 5.
      case 5:
      case 6: st.flags |= attr::blink; break;
      case 7: st.flags |= attr::inverse; break;
      case 8: st.flags |= attr::invisible; break;
      case 9: st.flags |= attr::strikethrough; break;
      case 21: st.underline = Underline::double_line; break;
      case 22: st.flags &= static_cast<std::uint16_t>(~(attr::bold | attr::faint)); break;
      case 23: st.flags &= static_cast<std::uint16_t>(~attr::italic); break;
      case 24: st.underline = Underline::none; break;
      case 25: st.flags &= static_cast<std::uint16_t>(~attr::blink); break;
      case 27: st.flags &= static_cast<std::uint16_t>(~attr::inverse); break;
      case 28: st.flags &= static_cast<std::uint16_t>(~attr::invisible); break;
      case 29: st.flags &= static_cast<std::uint16_t>(~attr::strikethrough); break;
      case 38:
        if (auto c = extended_color(p, i)) st.fg = *c;
        break;
      case 39: st.fg = Color{}; break;
      case 48:
        if (auto c = extended_color(p, i)) st.bg = *c;
        break;
      case 49: st.bg = Color{}; break;
      case 53: st.flags |= attr::overline; break;
      case 55: st.flags &= static_cast<std::uint16_t>(~attr::overline); break;
      case 58:
        if (auto c = extended_color(p, i)) st.underline_color = *c;
        break;
      case 59: st.underline_color = Color{}; break;
      default:
        if (v >= 30 && v <= 37) {
          st.fg = Color::palette_index(static_cast<std::uint8_t>(v - 30));
        } else if (v >= 40 && v <= 47) {
          st.bg = Color::palette_index(static_cast<std::uint8_t>(v - 40));
        } else if (v >= 90 && v <= 97) {
          // Bright colours are palette entries 8 to 15, so 91 becomes 91 - 90 + 8 = 9, which
          // sgr_string turns back into 91.
          st.fg = Color::palette_index(static_cast<std::uint8_t>(v - 90 + 8));
        } else if (v >= 100 && v <= 107) {
          st.bg = Color::palette_index(static_cast<std::uint8_t>(v - 100 + 8));
        }
        // Sub-parameters of a code that takes none are skipped with it.
        i += p.group_size(i) - 1;
        break;
    }
  }
  s.commit_pen();
}

}  // namespace vexa::vt
