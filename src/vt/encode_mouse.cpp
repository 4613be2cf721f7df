// encode_mouse: xterm's mouse protocols (X10 9, normal 1000, button-event 1002, any-event
// 1003) in the default, UTF-8 (1005), SGR (1006), URXVT (1015) and SGR-pixels (1016) forms.
#include "vt/encode_mouse.h"

#include <algorithm>
#include <cmath>

#include "vt/encode_key.h"
#include "vt/key.h"
#include "unicode/utf8.h"

namespace vexa::vt {

namespace {

bool is_wheel(MouseButton b) {
  return b == MouseButton::four || b == MouseButton::five || b == MouseButton::six ||
         b == MouseButton::seven;
}

// The button part of Cb: 0-2 for the three main buttons (left, middle, right), 64 and up
// for the wheel, 128 and up for buttons 8 to 11.
unsigned button_code(MouseButton b) {
  switch (b) {
    case MouseButton::left: return 0;
    case MouseButton::middle: return 1;
    case MouseButton::right: return 2;
    case MouseButton::none: return 3;
    default: break;
  }
  auto n = static_cast<unsigned>(b);
  if (n <= 7) return 64 + (n - 4);
  return 128 + (n - 8);
}

unsigned modifier_bits(std::uint16_t mods) {
  unsigned v = 0;
  if (mods & key_mods::shift) v |= 4;
  if (mods & key_mods::alt) v |= 8;
  if (mods & key_mods::ctrl) v |= 16;
  return v;
}

// The pixel and cell under a pane-relative point, clamped into the grid: a drag that leaves
// the pane still reports the edge cell.
struct Point {
  std::uint32_t col;
  std::uint32_t row;
  std::uint32_t px;
  std::uint32_t py;
};

std::uint32_t clamp_axis(float v, std::uint32_t before, std::uint32_t length) {
  if (length == 0) return 0;
  float local = std::floor(v) - static_cast<float>(before);
  if (!(local > 0)) return 0;  // also NaN
  if (local >= static_cast<float>(length)) return length - 1;
  return static_cast<std::uint32_t>(local);
}

Point locate(const MouseEvent& ev, const MouseGeometry& g) {
  std::uint32_t cw = std::max<std::uint32_t>(g.cell_width, 1);
  std::uint32_t ch = std::max<std::uint32_t>(g.cell_height, 1);
  auto inner = [](std::uint32_t total, std::uint32_t a, std::uint32_t b) {
    return total > a + b ? total - a - b : 0;
  };
  std::uint32_t width = inner(g.screen_width, g.padding_left, g.padding_right);
  std::uint32_t height = inner(g.screen_height, g.padding_top, g.padding_bottom);
  std::uint32_t cols = std::max<std::uint32_t>(width / cw, 1);
  std::uint32_t rows = std::max<std::uint32_t>(height / ch, 1);
  Point p;
  p.px = clamp_axis(ev.x, g.padding_left, std::max(width, cw));
  p.py = clamp_axis(ev.y, g.padding_top, std::max(height, ch));
  p.col = std::min(p.px / cw, cols - 1);
  p.row = std::min(p.py / ch, rows - 1);
  return p;
}

// One value of the default or UTF-8 form; false when it cannot be represented.
bool append_coded(std::string& out, unsigned value, MouseFormat format) {
  unsigned v = value + 32;
  if (format == MouseFormat::utf8) {
    if (v > 0x7FF) return false;
    unicode::append_utf8(out, v);
    return true;
  }
  if (v > 255) return false;
  out.push_back(static_cast<char>(v));
  return true;
}

}  // namespace

std::string MouseEncoder::encode(const MouseEvent& ev, const MouseGeometry& g,
                                 const MouseEncoderOptions& opt) {
  if (opt.tracking == MouseTracking::none) {
    // Alternate scroll: a wheel notch becomes a cursor key for the full-screen program.
    bool up = ev.button == MouseButton::four;
    if (opt.alternate_scroll && ev.action == MouseAction::press &&
        (up || ev.button == MouseButton::five)) {
      KeyEvent key;
      key.key = up ? Key::arrow_up : Key::arrow_down;
      return encode_key(key, {.cursor_keys_application = opt.cursor_keys_application});
    }
    return {};
  }

  switch (ev.action) {
    case MouseAction::press:
      if (ev.button == MouseButton::none) return {};
      if (opt.tracking == MouseTracking::x10 && static_cast<unsigned>(ev.button) > 3) return {};
      break;
    case MouseAction::release:
      if (opt.tracking == MouseTracking::x10 || is_wheel(ev.button)) return {};
      break;
    case MouseAction::motion:
      if (opt.tracking == MouseTracking::x10 || opt.tracking == MouseTracking::normal) return {};
      if (opt.tracking == MouseTracking::button && !ev.any_button_held) return {};
      break;
  }

  Point p = locate(ev, g);
  bool pixels = opt.format == MouseFormat::sgr_pixels;
  Position pos = pixels ? Position{p.px, p.py} : Position{p.col, p.row};
  if (ev.action == MouseAction::motion && last_ == pos) return {};

  bool sgr = opt.format == MouseFormat::sgr || pixels;
  unsigned cb;
  if (ev.action == MouseAction::release) {
    // Only SGR says which button went up; the older forms send 3 for any release.
    cb = sgr ? button_code(ev.button) : 3;
  } else {
    cb = button_code(ev.button);
    if (ev.action == MouseAction::motion) cb += 32;
  }
  if (opt.tracking != MouseTracking::x10) cb += modifier_bits(ev.mods);

  std::uint32_t x = (pixels ? p.px : p.col) + 1;
  std::uint32_t y = (pixels ? p.py : p.row) + 1;
  std::string out = "\x1b[";
  switch (opt.format) {
    case MouseFormat::sgr:
    case MouseFormat::sgr_pixels:
      out += '<';
      out += std::to_string(cb) + ';' + std::to_string(x) + ';' + std::to_string(y);
      out += ev.action == MouseAction::release ? 'm' : 'M';
      break;
    case MouseFormat::urxvt:
      out += std::to_string(cb + 32) + ';' + std::to_string(x) + ';' + std::to_string(y) + 'M';
      break;
    case MouseFormat::x10:
    case MouseFormat::utf8:
      out += 'M';
      // A position past what the form can carry is not reported at all.
      if (!append_coded(out, cb, opt.format) || !append_coded(out, x, opt.format) ||
          !append_coded(out, y, opt.format)) {
        return {};
      }
      break;
  }
  last_ = pos;
  return out;
}

}  // namespace vexa::vt
