// The input method over the terminals: the composition in progress is kept for the focused
// terminal and drawn at its cursor in the terminal's font and underlined, over whatever the
// cell shows (the cursor is hidden meanwhile), and the caret rectangle the input method places
// its candidate window beside follows the terminal cursor.
#include "app/terminal_view/terminal_ime.h"
#include "app/model/window_state.h"

#include <algorithm>

#include "render/chrome_cells.h"
#include "render/chrome_text.h"
#include "render/renderer.h"

namespace vexa::app {

namespace {

constexpr render::OverlayLayer kPreeditLayer = render::OverlayLayer::Preedit;

}  // namespace

void TerminalIme::enable() {
  if (!context_.window_state().desktop_mode) return;
  ime_.enable(context_.window());
}

// Passes the text on together with whether a terminal can show it, and asks for a redraw only when
// the input method state reports a change. An empty dock layout has no focused leaf to look up.
bool TerminalIme::compose(const std::string& preedit) {
  WindowState& window = context_.window_state();
  if (!window.desktop_mode) return false;
  DockLeaf* leaf = window.dock_layout.empty() ? nullptr : &window.focused_leaf_mut();
  Session* focused =
      leaf != nullptr && leaf->active < leaf->sessions.size() ? &leaf->sessions[leaf->active]
                                                              : nullptr;
  // True only with a focused session, which is why the pointer is used below without another
  // check.
  const bool terminal_place =
      window.window_active && focused != nullptr && focused->kind == SessionKind::Terminal;
  if (!ime_.compose(preedit, terminal_place)) return false;
  // The cursor is hidden while text is composed, so it has to be drawn again both when a
  // composition starts and when it ends.
  if (terminal_place) focused->dirty |= dirty::cursor;
  context_.redraw(Redraw::layer(render::OverlayLayer::Preedit));
  return true;
}

// Empty when the window is inactive, nothing is laid out or the focused session is not a terminal.
std::optional<ImeRequest::Area> TerminalIme::cursor_rect() const {
  const WindowState& window = context_.window_state();
  if (!window.window_active || window.dock_layout.empty()) return std::nullopt;
  const DockLeaf& leaf = window.focused_leaf();
  if (leaf.active >= leaf.sessions.size()) return std::nullopt;
  const Session& session = leaf.sessions[leaf.active];
  if (session.kind != SessionKind::Terminal) return std::nullopt;
  return caret_area(session);
}

void TerminalIme::update_area() {
  if (!ime_.enabled()) return;
  // Without a caret rectangle nothing is sent, so the last place given stays.
  if (const auto area = cursor_rect()) ime_.place_caret(*area, context_.window());
}

// Builds the overlay as a single row of cells at the caret, using the terminal's own cell metrics
// and font size so that the composed text lines up with the grid.
void TerminalIme::draw() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  const WindowState& window = context_.window_state();
  const render::UiPalette& palette = context_.palette();
  const Session* session = nullptr;
  if (ime_.preedit() && !window.dock_layout.empty()) {
    const DockLeaf& leaf = window.focused_leaf();
    if (leaf.active < leaf.sessions.size()) session = &leaf.sessions[leaf.active];
  }
  const std::optional<ImeRequest::Area> caret =
      session != nullptr && session->kind == SessionKind::Terminal ? caret_area(*session)
                                                                   : std::nullopt;
  // With no composition, or no terminal caret to put it at, the layer is emptied; otherwise text
  // from an ended composition would stay on screen.
  if (!caret) {
    renderer->set_overlay_fixed(kPreeditLayer, std::nullopt);
    return;
  }
  const render::CellMetrics& metrics = session->cell_metrics;
  const std::uint32_t cw = std::max(metrics.width, 1u);
  const std::uint32_t ch = std::max(metrics.height, 1u);
  render::ChromeTextShaper shaper(palette);
  const render::ChromeText cells = render::shape_chrome_str(shaper, *ime_.preedit());
  std::vector<render::OverlayCell> row;
  render::push_chrome_cells(palette, row, 0, cells, palette.text.color.packed, render::kTextRegular);
  // The width is counted in cells, not characters, and is at least one so that the rectangle is
  // never empty.
  const std::uint32_t columns = std::max<std::uint32_t>(render::cells_width(cells), 1);
  // A caret left of or above the window is moved to 0 before the conversion, as a negative value
  // would become a huge unsigned one.
  const auto x = static_cast<std::uint32_t>(std::max(caret->x, 0));
  const auto y = static_cast<std::uint32_t>(std::max(caret->y, 0));
  render::OverlayContent content;
  content.rect = {x, y, columns * cw, ch};
  content.grid = {x, y, columns * cw, ch, cw, ch, 0, 0, 0, 0,
                  static_cast<float>(metrics.baseline + metrics.descent),
                  static_cast<std::uint16_t>(std::min<std::uint32_t>(columns, 0xFFFF)), 1};
  content.metrics = metrics;
  content.font_px = session->font_size;
  content.surface_color = palette.background.color.rgba;
  // The underline is a twelfth of the cell height, at least one pixel, and lies along the bottom:
  // a 36 pixel cell at y 100 gets a 3 pixel line from 133 to 136.
  const std::uint32_t thick = std::max<std::uint32_t>(ch / 12, 1);
  content.shapes.push_back({{x, y + ch - thick, columns * cw, thick}, palette.text.color.rgba});
  content.text_rows.push_back(std::move(row));
  renderer->set_overlay_fixed(kPreeditLayer, content);
}

}  // namespace vexa::app
