// The message dialog: every question and notice that interrupts the user, a box centred in the
// window with a title, an optional picture, an optional strip of tabs, a scrollable body and a
// row of buttons, with an "Esc" chip at the right of the header. draw_message_dialog lays it out
// on the interface cell grid; the layout it returns is kept until the next redraw and answers
// where a pointer lands and where a body cell lies.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/hit_rects.h"
#include "render/list_view.h"
#include "render/overlay_slots.h"
#include "render/ui_palette.h"
#include "terminal/image_placement.h"

namespace vexa::render {

// One button (or tab) of a row.
struct ButtonState {
  std::string label;
  // The character of the label that carries the key letter, underlined; none without one.
  std::optional<std::uint64_t> key_position;
  bool primary = false;
  bool disabled = false;
  bool danger = false;
  friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

struct DialogTextPoint {
  std::uint64_t row = 0;
  std::uint16_t column = 0;
  friend bool operator==(const DialogTextPoint&, const DialogTextPoint&) = default;
};

struct MessageDialogView {
  std::optional<std::size_t> hovered;  // items counted tabs first, then buttons
  std::optional<std::size_t> focused;  // only while the dialog is worked with the keyboard
  std::optional<std::pair<DialogTextPoint, DialogTextPoint>> selection;
  std::string_view title;
  std::string_view body;
  std::vector<ButtonState> items;
  std::size_t tab_count = 0;
  std::shared_ptr<const terminal::RgbaImage> image;
  bool close_hovered = false;
  bool full_width = false;
};

// A scroll arrow of the tab strip; side 0 the start, 1 the end.
struct ScrollHint {
  PixelRect rect;
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  std::uint8_t side = 0;
};

struct DialogTarget {
  struct Item { std::uint64_t id = 0; friend bool operator==(const Item&, const Item&) = default; };
  struct Close { friend bool operator==(const Close&, const Close&) = default; };
  struct Hint { std::uint8_t side = 0; friend bool operator==(const Hint&, const Hint&) = default; };
  std::variant<Item, Close, Hint> value;
  // Out of line: the variant's comparison is instantiated once, in message_dialog.cpp.
  bool operator==(const DialogTarget&) const;
};

struct MessageDialogLayout {
  OverlayContent content;
  OverlayContent body_content;
  std::optional<OverlayContent> strip_content;
  std::optional<OverlayContent> scrollbar_content;
  std::optional<OverlayContent> selection_content;
  // The body's lines as drawn, kept for text selection and to tell a changed body.
  std::vector<std::string> body_lines;
  // The body as a vertical list of its lines; its viewport is the body's text area.
  ListView body;
  // How far the scroll bar's thumb moves per pixel of body scroll.
  float scrollbar_ratio = 0.0f;
  // The tab strip's band and tabs (at scroll 0), when there are tabs.
  std::optional<ListView> strip;
  std::vector<HitRect> item_rects;  // one per button chip, id = the item's index
  std::vector<ScrollHint> hints;
  PixelRect close_rect;
  PixelRect box;
  float row_height = 1.0f;
  std::uint16_t columns = 1;

  [[nodiscard]] std::optional<DialogTarget> target_at(float x, float y, std::uint32_t min_target,
                                                      float strip_scroll) const;
  [[nodiscard]] std::optional<std::uint64_t> item_at(float x, float y, std::uint32_t min_target,
                                                     float strip_scroll) const;
  // The body cell under a point at that body scroll (the boundary after a character for a
  // point in its right half); with require_inside none outside the text area.
  [[nodiscard]] std::optional<DialogTextPoint> cell_at(float x, float y, float scroll,
                                                       bool require_inside) const;
  // Where a body cell is drawn at that scroll: x, y and the row's height.
  [[nodiscard]] std::array<float, 3> cell_rect(std::uint64_t row, std::uint16_t column,
                                               float scroll) const;
  [[nodiscard]] std::optional<PixelRect> item_rect(std::uint64_t id) const;
};

[[nodiscard]] MessageDialogLayout draw_message_dialog(const MessageDialogView& view,
                                                      const UiPalette& palette,
                                                      const PixelRect& area, float scale,
                                                      const CellMetrics& metrics, float font_px);

// The scroll hints the strip's scroll shows ("◂" while scrolled from the start, "▸" while not
// at the end), as an overlay over the box.
[[nodiscard]] OverlayContent message_dialog_rows(const MessageDialogLayout& layout,
                                                 const UiPalette& palette, float strip_scroll);

}  // namespace vexa::render
