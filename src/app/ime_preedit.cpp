// The composition in progress, drawn at the focused terminal's cursor in the terminal's font
// and underlined, over whatever the cell shows; the cursor is hidden meanwhile.
#include <algorithm>

#include "app/app.h"
#include "render/chrome_cells.h"
#include "render/chrome_text.h"

namespace vexa::app {

namespace {

constexpr render::OverlayLayer kPreeditLayer = render::OverlayLayer::Preedit;

}  // namespace

// Every call that gets past the renderer check rewrites the overlay slot: filled when there is a
// composition and a caret, emptied otherwise. A call after the composition ends is therefore what
// removes it from the screen.
void App::draw_ime_preedit() {
  if (!renderer_) return;
  const Session* session = nullptr;
  if (ime_.preedit() && !window_state_.dock_layout.empty()) {
    const DockLeaf& leaf = window_state_.focused_leaf();
    // With an index past the end, as in a leaf without sessions, session stays null and the
    // overlay is cleared below.
    if (leaf.active < leaf.sessions.size()) session = &leaf.sessions[leaf.active];
  }
  const std::optional<ImeRequest::Area> caret =
      session != nullptr && session->kind == SessionKind::Terminal ? caret_area(*session)
                                                                   : std::nullopt;
  if (!caret) {
    renderer_->set_overlay_fixed(kPreeditLayer, std::nullopt);
    return;
  }
  const render::CellMetrics& metrics = session->cell_metrics;
  const std::uint32_t cw = std::max(metrics.width, 1u);
  const std::uint32_t ch = std::max(metrics.height, 1u);
  render::ChromeTextShaper shaper(palette_);
  const render::ChromeText cells = render::shape_chrome_str(shaper, *ime_.preedit());
  std::vector<render::OverlayCell> row;
  render::push_chrome_cells(palette_, row, 0, cells, palette_.text.color.packed, render::kTextRegular);
  // Text that shapes to no cells still gets one column, so the rectangle and its underline keep a
  // width.
  const std::uint32_t columns = std::max<std::uint32_t>(render::cells_width(cells), 1);
  // The conversion to unsigned would turn a negative coordinate into a huge one, hence the floor
  // at 0.
  const auto x = static_cast<std::uint32_t>(std::max(caret->x, 0));
  const auto y = static_cast<std::uint32_t>(std::max(caret->y, 0));
  render::OverlayContent content;
  content.rect = {x, y, columns * cw, ch};
  content.grid = {x, y, columns * cw, ch, cw, ch, 0, 0, 0, 0,
                  static_cast<float>(metrics.baseline + metrics.descent),
                  static_cast<std::uint16_t>(std::min<std::uint32_t>(columns, 0xFFFF)), 1};
  content.metrics = metrics;
  content.font_px = session->font_size;
  content.surface_color = palette_.background.color.rgba;
  // A twelfth of the cell height in whole pixels, at least 1: a cell 16 high gives 1, one 30 high
  // gives 2. The bar's lower edge meets the cell's bottom.
  const std::uint32_t thick = std::max<std::uint32_t>(ch / 12, 1);
  content.shapes.push_back({{x, y + ch - thick, columns * cw, thick}, palette_.text.color.rgba});
  content.text_rows.push_back(std::move(row));
  renderer_->set_overlay_fixed(kPreeditLayer, content);
}

}  // namespace vexa::app
