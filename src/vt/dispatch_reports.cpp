// dispatch_reports: replies to the program's queries (DA1-3, DSR and CPR, XTWINOPS sizes,
// DECRQSS), the title stack and the kitty keyboard flags stack.
#include <string>

#include "vt/detail/dispatch.h"

namespace vexa::vt {

namespace {

// The title stack is bounded as xterm bounds it, so a program cannot grow it forever.
constexpr std::size_t max_title_stack = 10;

// Writes the pen as SGR parameters that select_graphic_rendition can read back. The leading 0
// resets first, so anything at its default is left out: bold with palette colour 1 as foreground
// gives 0;1;31.
std::string sgr_string(const Style& s) {
  std::string out = "0";
  auto flag = [&](std::uint16_t f, const char* code) {
    if (s.flags & f) out += std::string(";") + code;
  };
  flag(attr::bold, "1");
  flag(attr::faint, "2");
  flag(attr::italic, "3");
  if (s.underline == Underline::single) out += ";4";
  // The enum value is the style number of the 4:n form, the same mapping the SGR parser casts
  // from. The enumerator order matters, as none must stay below single to print nothing.
  if (s.underline > Underline::single) out += ";4:" + std::to_string(static_cast<int>(s.underline));
  flag(attr::blink, "5");
  flag(attr::inverse, "7");
  flag(attr::invisible, "8");
  flag(attr::strikethrough, "9");
  flag(attr::overline, "53");
  // A base of 0 marks a colour without short codes, which is the underline colour. Palette entries
  // keep their index in r.
  auto color = [&](const Color& c, int base, int ext) {
    if (c.kind == Color::Kind::palette) {
      if (c.r < 8 && base != 0) {
        out += ';' + std::to_string(base + c.r);
      } else if (c.r < 16 && base != 0) {
        // The bright half sits 60 above the normal codes: foreground index 9 gives 30 + 60 + 9 - 8
        // = 91.
        out += ';' + std::to_string(base + 60 + c.r - 8);
      } else {
        out += ';' + std::to_string(ext) + ":5:" + std::to_string(c.r);
      }
    } else if (c.kind == Color::Kind::rgb) {
      out += ';' + std::to_string(ext) + ":2::" + std::to_string(c.r) + ":" +
             std::to_string(c.g) + ":" + std::to_string(c.b);
    }
  };
  color(s.fg, 30, 38);
  color(s.bg, 40, 48);
  color(s.underline_color, 0, 58);
  return out;
}

}  // namespace

void Dispatch::device_attributes(const Sequence& q) {
  if (q.params.at(0) != 0) return;
  if (q.prefix == 0) {
    t.reply(primary_device_attributes);
  } else if (q.prefix == '>') {
    t.reply(secondary_device_attributes);
  } else if (q.prefix == '=') {
    t.reply("\x1bP!|00000000\x1b\\");
  }
}

void Dispatch::device_status(const Sequence& q) {
  const Screen& s = t.screen_;
  std::uint32_t what = q.params.at(0);
  if (q.prefix == 0 && what == 5) {
    t.reply("\x1b[0n");
    return;
  }
  if (what != 6) return;
  const CursorState& c = s.cursor();
  std::uint32_t row = c.y + 1u;
  std::uint32_t col = c.x + 1u;
  // With origin mode on, the position is reported relative to the margins: cursor row 5 counted
  // from 0, with the top margin at 2, gives 6 - 2 = 4.
  if (c.origin) {
    row -= s.top();
    col -= s.left();
  }
  std::string out = "\x1b[";
  if (q.prefix == '?') out.push_back('?');
  out += std::to_string(row) + ";" + std::to_string(col) + "R";
  t.reply(out);
}

void Dispatch::window_ops(const Params& p) {
  const Screen& s = t.screen_;
  switch (p.at(0)) {
    case 14:
      // Widening to 64 bits before multiplying keeps a large cell size from overflowing the
      // product.
      t.reply("\x1b[4;" + std::to_string(std::uint64_t{t.cell_height_px_} * s.rows()) + ";" +
              std::to_string(std::uint64_t{t.cell_width_px_} * s.cols()) + "t");
      break;
    case 16:
      t.reply("\x1b[6;" + std::to_string(t.cell_height_px_) + ";" +
              std::to_string(t.cell_width_px_) + "t");
      break;
    case 18:
      t.reply("\x1b[8;" + std::to_string(s.rows()) + ";" + std::to_string(s.cols()) + "t");
      break;
    case 22:
      // The oldest title makes room when the stack is full, so the eleventh push in a row loses
      // the first one and the latest ten can still be popped.
      if (t.title_stack_.size() == max_title_stack) t.title_stack_.erase(t.title_stack_.begin());
      t.title_stack_.push_back(t.title_);
      break;
    case 23:
      // Popping an empty stack keeps the current title and raises no event.
      if (!t.title_stack_.empty()) {
        t.title_ = std::move(t.title_stack_.back());
        t.title_stack_.pop_back();
        t.events_.title_changed = true;
      }
      break;
    default: break;
  }
}

void Dispatch::request_status_string(std::string_view request) {
  const Screen& s = t.screen_;
  std::string answer;
  if (request == "m") {
    answer = sgr_string(t.screen_.cursor().pen) + "m";
  } else if (request == "r") {
    // Margins are kept from 0 with the last row included, so a full 24-row screen answers 1;24r.
    answer = std::to_string(s.top() + 1) + ";" + std::to_string(s.bottom() + 1) + "r";
  } else if (request == "s") {
    answer = std::to_string(s.left() + 1) + ";" + std::to_string(s.right() + 1) + "s";
  } else if (request == " q") {
    // DECSCUSR numbers come in pairs, blinking then steady: a steady underline is 3 + 1 = 4.
    int base = s.cursor_style() == CursorStyle::block ? 1
               : s.cursor_style() == CursorStyle::underline ? 3
                                                             : 5;
    answer = std::to_string(base + (s.cursor_style_blink() ? 0 : 1)) + " q";
  } else if (request == "\"q") {
    answer = std::string(s.cursor().protect ? "1" : "0") + "\"q";
  } else if (request == "\"p") {
    answer = conformance_level;
  }
  // An empty answer stands for an unknown request, so a recognised one must produce some text.
  if (answer.empty()) {
    t.reply("\x1bP0$r\x1b\\");
  } else {
    t.reply("\x1bP1$r" + answer + "\x1b\\");
  }
}

void Dispatch::kitty_keyboard(const Sequence& q) {
  KittyKeyboardStack& k = t.kitty_keyboard();
  const Params& p = q.params;
  switch (q.prefix) {
    case '?': t.reply("\x1b[?" + std::to_string(k.flags()) + "u"); break;
    // Unknown bits are masked off before the value is narrowed to 8 bits.
    case '>': k.push(static_cast<std::uint8_t>(p.at(0) & kitty_flags::all)); break;
    case '<': k.pop(p.count_at(0)); break;
    case '=': k.set(static_cast<std::uint8_t>(p.at(0) & kitty_flags::all), p.at_or(1, 1)); break;
    default: break;
  }
}

}  // namespace vexa::vt
