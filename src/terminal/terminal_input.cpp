// terminal_input: the mouse and paste encoders of the binding, and the cell and hyperlink
// under a point.
#include <algorithm>

#include "terminal/terminal.h"
#include "vt/paste.h"

namespace vexa::terminal {

void install_png_decoder(vt::PngDecoder decoder) { vt::install_png_decoder(decoder); }

std::string Terminal::encode_mouse(const MouseInput& in) {
  vt::MouseEvent ev;
  ev.action = in.action == 0   ? vt::MouseAction::press
              : in.action == 1 ? vt::MouseAction::release
                               : vt::MouseAction::motion;
  ev.button = in.button <= 10 ? static_cast<vt::MouseButton>(in.button + 1) : vt::MouseButton::none;
  ev.mods = static_cast<std::uint16_t>(in.mods & vt::key_mods::all);
  ev.x = in.x;
  ev.y = in.y;
  ev.any_button_held = in.any_button_held;
  vt::MouseGeometry g{in.screen_width,   in.screen_height,  in.cell_width,   in.cell_height,
                      in.padding_top,    in.padding_bottom, in.padding_right, in.padding_left};
  return mouse_encoder_.encode(ev, g, engine_.mouse_encoder_options());
}

PasteResult Terminal::paste_text(std::string_view text, bool bracketed) {
  if (text.empty()) return PasteResult::Rejected;
  std::string bytes = vt::encode_paste(text, bracketed);
  if (writer_) writer_(session::Bytes(bytes.begin(), bytes.end()));
  render_state_.mark_full();
  return PasteResult::Accepted;
}

std::optional<std::string> Terminal::hyperlink_at(ScreenPoint p) const {
  if (p.row >= engine_.total_rows().value || p.column >= engine_.cols().value) {
    return std::nullopt;
  }
  vt::LineCells line;
  engine_.read_row(vt::Row(p.row), line);
  if (p.column >= line.cells.size()) return std::nullopt;
  const vt::Cell& cell = line.cells[p.column];
  if (cell.link == 0) return std::nullopt;
  const std::string* uri = engine_.hyperlink_uri(cell.link);
  if (uri == nullptr) return std::nullopt;
  return *uri;
}

std::optional<CellInfo> Terminal::cell_info_at(std::uint32_t row, std::uint16_t column) const {
  if (row >= engine_.total_rows().value || column >= engine_.cols().value) return std::nullopt;
  vt::LineCells line;
  engine_.read_row(vt::Row(row), line);
  // Past what a history line stores, the row is blank.
  if (column >= line.cells.size()) return CellInfo{};
  const vt::Cell& cell = line.cells[column];
  return CellInfo{cell.cp(), !cell.empty(), cell.has(vt::Cell::spacer)};
}

}  // namespace vexa::terminal
