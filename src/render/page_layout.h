// PageLayout: what drawing a page leaves behind: its drawn layers and everything the App needs
// afterwards to answer what lies under a point and where an element is on screen, without
// drawing again. All coordinates are window pixels; the lists of the scrolled body hold content
// coordinates (the on-screen y is y minus the scroll), and every query takes the current scroll.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/hit_rects.h"
#include "render/list_view.h"
#include "render/overlay_slots.h"

namespace vexa::render {

// An entry of the form parts: the "-" (0) and "+" (1) of stepper fields.
struct PageHitPart {
  HitRect hit;
  std::uint8_t part = 0;
  friend bool operator==(const PageHitPart&, const PageHitPart&) = default;
};

// An entry of the inline menu of the focused row.
struct RowPartHit {
  PixelRect rect;
  std::uint64_t row = 0;
  std::uint64_t entry = 0;
  friend bool operator==(const RowPartHit&, const RowPartHit&) = default;
};

// A scroll arrow of the tab strip: direction 0 "◂" (back), 1 "▸" (on).
struct TabArrow {
  PixelRect rect;
  std::uint16_t column = 0;
  std::uint8_t direction = 0;
  friend bool operator==(const TabArrow&, const TabArrow&) = default;
};

// The tab strip: its band, its tabs laid out at scroll 0, the visible length and greatest
// scroll along its axis.
struct TabStripView {
  PixelRect rect;
  std::vector<HitRect> tabs;
  bool horizontal = true;
  float max_scroll = 0.0f;
  // The tab under the point, the tabs shifted by the strip's own scroll; none outside the band.
  [[nodiscard]] std::optional<std::uint64_t> tab_at(float x, float y, float scroll,
                                                    std::uint32_t min_target) const;
  [[nodiscard]] float visible_length() const;
  friend bool operator==(const TabStripView&, const TabStripView&) = default;
};

// The geometry of the page's selectable text or text document; tag 2: none, 1: it scrolls with
// the body, 0: it does not.
struct TextViewGeometry {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  float row_height = 0.0f;
  PixelRect rect;
  std::uint8_t tag = 2;
  friend bool operator==(const TextViewGeometry&, const TextViewGeometry&) = default;
};

struct PageHit {
  struct Button { std::uint64_t id = 0; friend bool operator==(const Button&, const Button&) = default; };
  struct SubtitlePicker { friend bool operator==(const SubtitlePicker&, const SubtitlePicker&) = default; };
  struct Field { std::uint64_t field = 0; friend bool operator==(const Field&, const Field&) = default; };
  struct FieldPart { std::uint64_t field = 0; std::uint8_t part = 0; friend bool operator==(const FieldPart&, const FieldPart&) = default; };
  struct TextInput { std::uint64_t field = 0; friend bool operator==(const TextInput&, const TextInput&) = default; };
  struct RowMenu { std::uint64_t row = 0; friend bool operator==(const RowMenu&, const RowMenu&) = default; };
  struct RowPart { std::uint64_t row = 0; std::uint64_t entry = 0; friend bool operator==(const RowPart&, const RowPart&) = default; };
  struct Banner { friend bool operator==(const Banner&, const Banner&) = default; };
  struct Tab { std::uint64_t id = 0; friend bool operator==(const Tab&, const Tab&) = default; };
  struct BackButton { friend bool operator==(const BackButton&, const BackButton&) = default; };
  struct TabArrow { std::uint8_t direction = 0; friend bool operator==(const TabArrow&, const TabArrow&) = default; };
  struct Row { std::uint64_t row = 0; friend bool operator==(const Row&, const Row&) = default; };

  using Value = std::variant<Button, SubtitlePicker, Field, FieldPart, TextInput, RowMenu,
                             RowPart, Banner, Tab, BackButton, TabArrow, Row>;
  Value value;
  // Out of line: the variant's comparison is instantiated once, in page_layout.cpp.
  bool operator==(const PageHit&) const;
};

// Where a point falls in the text of a field control.
struct ControlExtent {
  std::uint16_t text_columns = 1;
  std::uint16_t caret_column = 0;
  std::uint16_t cell_column = 0;
  friend bool operator==(const ControlExtent&, const ControlExtent&) = default;
};

struct PageTextPoint {
  std::uint64_t row = 0;
  std::uint16_t column = 0;
  friend bool operator==(const PageTextPoint&, const PageTextPoint&) = default;
};

struct PageLayout {
  // Footer buttons that did not fit went behind a trailing "More"; how many stayed before it.
  bool buttons_folded = false;
  std::uint64_t buttons_kept = 0;

  // The layers: the fixed card, the scrolled body, its scroll bar, the body's second layer and
  // the selection. The body's list view has the content rectangle as its viewport.
  std::optional<OverlayContent> fixed;
  std::optional<OverlayContent> content;
  std::optional<OverlayContent> scrollbar;
  std::optional<OverlayContent> second;
  std::optional<OverlayContent> selection;
  ListView body;
  // How far the scroll bar's thumb moves per pixel of body scroll.
  float scrollbar_ratio = 0.0f;

  // The card and its text grid; the slot id the caller drew for.
  PixelRect card;
  std::uint32_t cell_width = 1;
  std::uint32_t cell_height = 1;
  std::uint16_t columns = 1;
  std::uint16_t rows = 1;
  OverlaySlotId slot;

  // The tab strip with its fixed band and its scrolling tabs, and its scroll arrows.
  std::optional<TabStripView> tab_strip;
  std::optional<OverlayContent> tab_band;
  std::optional<OverlayContent> tab_labels;
  std::vector<TabArrow> tab_arrows;

  // The selectable text: its lines and the whole text as flowed.
  std::vector<std::string> text_lines;
  std::string text_whole;

  // The hit lists.
  std::vector<HitRect> list_rows;
  std::vector<HitRect> row_menus;
  std::vector<RowPartHit> row_parts;
  std::vector<HitRect> fields;
  std::vector<PageHitPart> field_parts;
  std::vector<HitRect> text_inputs;
  std::vector<HitRect> field_rows;
  std::vector<HitRect> buttons;

  TextViewGeometry text_view;
  std::optional<PixelRect> subtitle_picker;
  std::optional<PixelRect> back_button;
  std::optional<PixelRect> banner_action;
  // The tab strip scroll it was drawn with, and the height one scroll row takes (the cell
  // height, or one list item on list pages).
  float drawn_tab_scroll = 0.0f;
  float text_row_height = 1.0f;

  [[nodiscard]] std::optional<PageHit> hit_test(float x, float y, std::uint32_t min_target,
                                                float scroll, float tab_scroll) const;

  // Lookups by element id; "scrolled" ones take the body scroll and answer on-screen rectangles
  // (never above 0), the others the stored ones.
  [[nodiscard]] std::optional<PixelRect> rect_a(std::uint64_t row, float scroll) const;  // row
  [[nodiscard]] std::optional<PixelRect> rect_b(std::uint64_t row, float scroll) const;  // row menu
  [[nodiscard]] std::optional<PixelRect> rect_c(std::uint64_t field, float scroll) const;  // control
  [[nodiscard]] std::optional<PixelRect> rect_d(std::uint64_t button) const;  // footer button
  [[nodiscard]] std::optional<PixelRect> rect_e(std::uint64_t field) const;   // text input box
  [[nodiscard]] std::optional<PixelRect> rect_f(std::uint64_t field, std::uint8_t part,
                                                float scroll) const;  // stepper part
  [[nodiscard]] std::optional<PixelRect> control_rect_scrolled(std::uint64_t field,
                                                               float scroll) const;
  [[nodiscard]] std::optional<ControlExtent> control_extent(std::uint64_t field, float x) const;
  // The text cell under a point (a point in the right half of a character gives the boundary
  // after it); none without text, or outside it when inside_only.
  [[nodiscard]] std::optional<PageTextPoint> cell_at(float x, float y, float scroll,
                                                bool inside_only) const;
  // The body's text rows per screen: its viewport over the scroll row height, at least 1.
  [[nodiscard]] std::uint64_t rows_per_screen() const;
};

// round(max(y - scroll, 0)), saturating.
[[nodiscard]] std::uint32_t scrolled_y(std::uint32_t y, float scroll);

}  // namespace vexa::render
