// The context menu: a panel beside an anchor rectangle that dims the rest of the window and
// lists its rows (entries, headings, separators) one text line each, scrolling when it is taller
// than the room. draw_context_menu lays it out; ContextMenu answers which entry lies under a
// point. Rows sit on a grid of half rows: an entry or heading takes two, a separator one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/list_view.h"
#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct MenuRowView {
  static constexpr std::uint8_t kDisabled = 0;
  static constexpr std::uint8_t kEnabled = 1;
  static constexpr std::uint8_t kHeading = 2;

  std::string label;
  std::optional<std::string> hint;  // the shortcut shown at the end of the row
  std::uint8_t kind = kEnabled;
  bool separator_before = false;
};

struct ContextMenuModel {
  std::vector<MenuRowView> rows;
  std::optional<std::size_t> hovered;
  std::optional<std::size_t> highlighted;
  // The highlight came from the keyboard: it gets a frame.
  bool keyboard = false;
};

struct ContextMenu {
  // The panel with its border and the scrim over the window.
  OverlayContent panel;
  // The rows on even half rows (with the highlight and the rules), and those on odd ones.
  OverlayContent list;
  std::optional<OverlayContent> odd_rows;
  // One item per enabled entry, id = the row's index; the viewport is the visible rows.
  ListView view;
  PixelRect rect;

  // The enabled entry under the point at that scroll; exact hits only.
  [[nodiscard]] std::optional<std::size_t> item_at(float x, float y, float scroll) const;
};

[[nodiscard]] ContextMenu draw_context_menu(const ContextMenuModel& model, const UiPalette& palette,
                                            const PixelRect& anchor, const PixelRect& window,
                                            float font_px, const CellMetrics& metrics);

}  // namespace vexa::render
