// The focus popover: the filterable list of sessions (numbered, pin markers, dock headers as
// rows) or of commands (section headings with a rule), under a prompt row holding the filter
// field, with a footer of key hints; as many rows show as the area holds, with a scroll cue when
// some are hidden. draw_focus_popover lays it out from a plain model; the layout answers which
// part lies under a point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_field.h"
#include "render/list_view.h"
#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

// What a part of the popover stands for: a row body, its number column or its close button by
// entry index, the
// filter or rename field, a dock header by its id.
struct FocusPopoverItem {
  static constexpr std::uint8_t kRow = 0;
  static constexpr std::uint8_t kPinColumn = 1;
  static constexpr std::uint8_t kClose = 2;
  static constexpr std::uint8_t kFilter = 3;
  static constexpr std::uint8_t kRename = 4;
  static constexpr std::uint8_t kHeader = 5;
  std::uint8_t kind = kRow;
  std::uint64_t id = 0;
  friend bool operator==(const FocusPopoverItem&, const FocusPopoverItem&) = default;
};

struct FocusPopoverEntry {
  std::string title;
  std::vector<std::size_t> matches;  // character positions of the title the filter matched
  std::string detail;                // right-aligned; empty for none
  // A header line before the entry: its id and text.
  std::optional<std::pair<std::uint64_t, std::string>> group;
  std::uint64_t number = 0;
  bool pinned = false;
  bool current = false;
  bool detail_attention = false;
  bool closable = false;  // the selected row shows a close button at its end
};

struct FocusPopoverModel {
  const base::TextField* filter = nullptr;
  std::string_view placeholder;
  std::string_view empty_text;
  std::vector<FocusPopoverEntry> entries;
  // Parts separated by two spaces; the parts that fit are shown.
  std::string footer;
  std::optional<FocusPopoverItem> selected;
  // The row being renamed (an entry or a header) and its field.
  std::optional<FocusPopoverItem> renamed;
  const base::TextField* rename = nullptr;
  bool numbered = false;       // number and pin columns before the titles
  bool section_rules = false;  // headers are headings with a rule, not rows
  bool centre = false;         // centred in the area instead of under the anchor
  bool filter_focused = true;
  bool dim_unselected = false;
};

struct FocusPopoverLayout {
  // The panel with the prompt row, its rule and the footer.
  OverlayContent panel;
  // The scrolling rows, clipped to the viewport; moved by the owner's scroll.
  OverlayContent list;
  // Hits in window coordinates (the fields), and the list's rows laid out unscrolled.
  std::vector<std::pair<PixelRect, FocusPopoverItem>> fixed_hits;
  std::vector<std::pair<PixelRect, FocusPopoverItem>> list_hits;
  // One item per display line (id = line); the viewport and the greatest scroll.
  ListView view;
  PixelRect rect;
  // The filter's box, and the rename field's while one is drawn (unscrolled).
  PixelRect filter_box;
  std::optional<PixelRect> rename_box;
  // The display line of each entry.
  std::vector<std::uint64_t> entry_lines;
  std::uint32_t cell_width = 1;
  std::uint32_t row_height = 1;
  std::uint32_t visible_rows = 1;

  [[nodiscard]] std::optional<FocusPopoverItem> item_at(float x, float y, float scroll) const;
  [[nodiscard]] bool contains(float x, float y) const;
  friend bool operator==(const FocusPopoverLayout&, const FocusPopoverLayout&) = default;
};

[[nodiscard]] FocusPopoverLayout draw_focus_popover(const FocusPopoverModel& model,
                                                    const UiPalette& palette,
                                                    const PixelRect& anchor, const PixelRect& area,
                                                    float font_px, const CellMetrics& metrics);

// The cue that rows are hidden: a thumb along the list's right edge, as long against the
// viewport as the viewport is against the rows and as far down as the scroll is; none while
// every row shows.
[[nodiscard]] std::optional<OverlayContent> focus_popover_scroll_cue(
    const FocusPopoverLayout& layout, float scroll, const UiPalette& palette);

// The longest run of the parts (split at two spaces) that fits `width` characters, joined again.
[[nodiscard]] std::string fit_footer_parts(std::string_view footer, std::uint32_t width);

}  // namespace vexa::render
