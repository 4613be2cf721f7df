// PageModel: everything one draw of a page reads, filled by the application from the page's
// answers and its record's state. draw_page turns it into a PageLayout (page_layout.h): it
// keeps no state, so the same model and geometry always give the same layout. Long lists and
// documents are handed over as a window of their rows (with the first row's index and the
// total), so drawing costs the same for ten rows or a hundred thousand.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/page_form.h"
#include "render/page_layout.h"
#include "render/selection_handles.h"
#include "render/ui_palette.h"
#include "terminal/image_placement.h"

namespace vexa::render {

struct PageRowView {
  std::string_view title;
  std::string_view detail;
  std::optional<std::string_view> subtitle;
  bool has_menu = false;
};

struct PageButton {
  std::string label;
  // The character of the label that carries the key letter, underlined; none without one.
  std::optional<std::uint64_t> key_position;
  bool primary = false;
  bool disabled = false;
  bool trailing = false;  // in a pane, trailing buttons go to the right edge
};

struct PageBanner {
  std::string text;
  bool danger = false;
  bool clickable = false;
};

struct PageBadge {
  std::string text;
  std::uint8_t tone = 0;  // 0 accent, 1 danger, 2 faint
};

struct PageModel {
  std::string title;
  std::optional<std::string> subtitle;
  // The subtitle is a drop-down: it keeps its end, ends in "▾" and its row is clickable.
  bool subtitle_picker = false;
  std::optional<PageBadge> status_badge;
  // In a pane the header shows "←" only when the pane's stack can go back.
  bool back_enabled = false;
  // The pane layout: the card fills the rectangle with this padding; else the card is as large
  // as its content and centred.
  bool pixel_padding = false;
  std::uint32_t padding_px = 0;
  bool wide_list = false;
  // A card is at least this many columns and rows, as far as the rectangle lets it: the size it
  // has had while its page is open, so that its buttons stay where they were.
  std::uint32_t least_columns = 0;
  std::uint32_t least_rows = 0;
  // The card as last drawn while its page is open: a card that grew keeps its left and bottom
  // edges there, where its buttons are, as far as the rectangle lets it.
  std::optional<PixelRect> kept_card;
  std::optional<PageBanner> banner;

  std::vector<std::string> tabs;
  std::size_t selected_tab = 0;
  // The tab strip has the keyboard focus on this tab.
  std::optional<std::size_t> focused_tab;
  float tab_scroll = 0.0f;

  // A window of the list's rows: the first given is row list_first of list_total.
  std::vector<PageRowView> list_rows;
  std::uint64_t list_first = 0;
  std::uint64_t list_total = 0;
  // Rows drawn as one line each (title and detail side by side) when they fit.
  bool list_style = false;
  std::optional<std::uint64_t> focused_row;
  bool keyboard_mode = false;
  // The form's fields are drawn by the form drawer; the body makes room for them.
  std::uint64_t field_count = 0;
  FormView form;

  // A window of a document's lines, like the list's.
  bool has_document = false;
  std::vector<std::string_view> document_lines;
  std::uint64_t document_first = 0;
  std::uint64_t document_total = 0;
  std::uint16_t document_width = 0;
  // The selection in the document (rows count from its first line), with its touch handles.
  std::optional<TextSelection> text_selection;
  bool selection_handles = false;

  // Shown scaled down to the preview rows; the placeholder stands in when it cannot be drawn.
  std::shared_ptr<const terminal::RgbaImage> preview_image;
  std::optional<std::string> preview_placeholder;
  std::optional<std::string> description;
  std::string empty_message;

  std::vector<PageButton> buttons;
  std::optional<std::size_t> focused_button;
  bool back_focused = false;
  // "Pull to refresh" or "Release to refresh", drawn behind the top of the body while the body
  // is pulled down past it.
  std::optional<std::string> pull_text;
};

// The columns of a page in a rectangle: (width − 4 cells) ÷ cell width, at most 72, for a card;
// (width − 2 × padding) ÷ cell width, at most 100 (65,535 for a wide list), in a pane; at least 1.
[[nodiscard]] std::uint16_t page_column_count(const PixelRect& rect, std::uint32_t cell_width,
                                              bool pixel_padding, std::uint32_t padding_px,
                                              bool wide_list);

// Whether the footer buttons fit on one line of that many columns.
[[nodiscard]] bool buttons_fit(std::uint32_t columns, const std::vector<PageButton>& buttons);

[[nodiscard]] PageLayout draw_page(const PageModel& model, const UiPalette& palette,
                                   const PixelRect& rect, float scale, const CellMetrics& metrics,
                                   float font_px, OverlaySlotId slot);

}  // namespace vexa::render
