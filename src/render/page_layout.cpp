/*
 * Answers what lies under a point of a laid-out page, and where a thing with a given id is now.
 * Body rectangles are stored unscrolled, so hit testing adds the scroll to the point's y, while
 * lookups that take a scroll subtract it from the rectangle. Hit testing stops at the first match,
 * so the order of its checks decides between overlapping targets. Other methods turn pixels into
 * text columns, carets and rows.
 */
#include "render/page_layout.h"

#include <algorithm>
#include <cmath>

namespace vexa::render {

bool PageHit::operator==(const PageHit&) const = default;

namespace {

// Null when the id is absent; with duplicate ids the earliest entry wins. The pointer is into the
// list itself, so it must not outlive a change to it.
template <class T>
const T* first_with(const std::vector<T>& list, std::uint64_t id) {
  const auto found = std::ranges::find_if(list, [id](const T& e) { return e.id == id; });
  return found == list.end() ? nullptr : &*found;
}

std::optional<std::uint64_t> exact_id(const std::vector<HitRect>& list, float x, float y) {
  return item_at_point(list, 0, x, y);
}

bool hits(const std::optional<PixelRect>& r, std::uint32_t min_target, float x, float y) {
  return r && (rect_contains(*r, x, y) || (min_target > 0 && rect_contains(grown(*r, min_target), x, y)));
}

PixelRect scrolled(PixelRect r, float scroll) {
  r.y = scrolled_y(r.y, scroll);
  return r;
}

}  // namespace

// Subtracts as doubles because a float can't hold every integer above 2^24. The result stops at 0:
// y = 50 under a scroll of 80 gives 0, and scrolled() leaves the height as it was.
std::uint32_t scrolled_y(std::uint32_t y, float scroll) {
  return round_to_u32(std::max(static_cast<double>(y) - static_cast<double>(scroll), 0.0));
}

float TabStripView::visible_length() const {
  return static_cast<float>(horizontal ? rect.width : rect.height);
}

std::optional<std::uint64_t> TabStripView::tab_at(float x, float y, float scroll,
                                                  std::uint32_t min_target) const {
  // Tested before the scroll is added: the strip stays put while its tabs move, so a tab scrolled
  // out of view can't be hit.
  if (!rect_contains(rect, x, y)) return std::nullopt;
  if (horizontal) {
    x += scroll;
  } else {
    y += scroll;
  }
  const auto index = exact_then_grown(tabs, min_target, x, y);
  if (!index) return std::nullopt;
  return tabs[*index].id;
}

std::optional<PageHit> PageLayout::hit_test(float x, float y, std::uint32_t min_target,
                                            float scroll, float tab_scroll) const {
  if (const auto id = item_at_point(buttons, min_target, x, y)) {
    return PageHit{PageHit::Button{*id}};
  }
  if (hits(back_button, min_target, x, y)) return PageHit{PageHit::BackButton{}};
  for (const TabArrow& arrow : tab_arrows) {
    if (hits(arrow.rect, min_target, x, y)) return PageHit{PageHit::TabArrow{arrow.direction}};
  }
  // A point on the strip but on no tab ends the search, so it never reaches the body. Arrows are
  // asked earlier and win where they overlap the strip.
  if (tab_strip && rect_contains(tab_strip->rect, x, y)) {
    if (const auto id = tab_strip->tab_at(x, y, tab_scroll, min_target)) {
      return PageHit{PageHit::Tab{*id}};
    }
    return std::nullopt;
  }
  if (subtitle_picker && rect_contains(*subtitle_picker, x, y)) {
    return PageHit{PageHit::SubtitlePicker{}};
  }
  if (banner_action && rect_contains(*banner_action, x, y)) return PageHit{PageHit::Banner{}};
  // Checked with the unscrolled y, so content scrolled out of the viewport can't be hit. After
  // this cy is used: y = 120 with scroll 300 asks for body y 420.
  if (!rect_contains(body.viewport, x, y)) return std::nullopt;
  const float cy = y + scroll;
  for (const RowPartHit& part : row_parts) {
    if (rect_contains(part.rect, x, cy)) return PageHit{PageHit::RowPart{part.row, part.entry}};
  }
  // The copy keeps the order of field_parts, so an index into it also finds the part number.
  std::vector<HitRect> parts;
  parts.reserve(field_parts.size());
  for (const PageHitPart& p : field_parts) parts.push_back(p.hit);
  if (const auto index = exact_then_grown(parts, min_target, x, cy)) {
    return PageHit{PageHit::FieldPart{field_parts[*index].hit.id, field_parts[*index].part}};
  }
  // draw_page_form puts a text input's box in fields too, so asking fields first would report it
  // as a Field.
  if (const auto id = item_at_point(text_inputs, min_target, x, cy)) {
    return PageHit{PageHit::TextInput{*id}};
  }
  if (const auto id = item_at_point(fields, min_target, x, cy)) {
    return PageHit{PageHit::Field{*id}};
  }
  if (const auto id = exact_id(field_rows, x, cy)) return PageHit{PageHit::Field{*id}};
  // A row's menu button lies inside its row, so it is asked first.
  if (const auto id = item_at_point(row_menus, min_target, x, cy)) return PageHit{PageHit::RowMenu{*id}};
  if (const auto id = exact_id(list_rows, x, cy)) return PageHit{PageHit::Row{*id}};
  return std::nullopt;
}

std::optional<PixelRect> PageLayout::rect_a(std::uint64_t row, float scroll) const {
  const HitRect* hit = first_with(list_rows, row);
  if (hit == nullptr) return std::nullopt;
  return scrolled(hit->rect, scroll);
}

std::optional<PixelRect> PageLayout::rect_b(std::uint64_t row, float scroll) const {
  const HitRect* hit = first_with(row_menus, row);
  if (hit == nullptr) return std::nullopt;
  return scrolled(hit->rect, scroll);
}

std::optional<PixelRect> PageLayout::rect_c(std::uint64_t field, float scroll) const {
  const HitRect* hit = first_with(fields, field);
  if (hit == nullptr) return std::nullopt;
  return scrolled(hit->rect, scroll);
}

std::optional<PixelRect> PageLayout::rect_d(std::uint64_t button) const {
  const HitRect* hit = first_with(buttons, button);
  if (hit == nullptr) return std::nullopt;
  return hit->rect;
}

std::optional<PixelRect> PageLayout::rect_e(std::uint64_t field) const {
  const HitRect* hit = first_with(text_inputs, field);
  if (hit == nullptr) return std::nullopt;
  return hit->rect;
}

std::optional<PixelRect> PageLayout::rect_f(std::uint64_t field, std::uint8_t part,
                                            float scroll) const {
  for (const PageHitPart& p : field_parts) {
    if (p.hit.id == field && p.part == part) return scrolled(p.hit.rect, scroll);
  }
  return std::nullopt;
}

std::optional<ControlExtent> PageLayout::control_extent(std::uint64_t field, float x) const {
  const HitRect* control = first_with(fields, field);
  if (control == nullptr) return std::nullopt;
  const std::uint32_t cell = std::max<std::uint32_t>(cell_width, 1);
  std::uint32_t d = control->rect.width;
  // A text input gives up 3 cells of its width, or half its cells if that is fewer: with 10-pixel
  // cells, 200 becomes 170. control_rect_scrolled does the same sum, and the two must stay in
  // step.
  if (first_with(text_inputs, field) != nullptr) {
    const std::uint32_t half = static_cast<std::uint16_t>(d / cell) / 2;
    d = sat_sub(d, cell * std::min<std::uint32_t>(half, 3));
  }
  const std::uint32_t g = d / cell;
  // Takes off a padding column on each side; the minimum of 3 keeps at least one text column, so
  // text_columns - 1 can't go negative. 17 cells give 15.
  const auto text_columns = static_cast<std::uint16_t>(std::max<std::uint32_t>(g, 3) - 2);
  const float offset = std::max((x - static_cast<float>(control->rect.x)) / static_cast<float>(cell) - 1.0f,
                                0.0f);
  // The cell is the one under x; the caret is the nearest boundary and may stand just past the
  // last cell. An x 47 pixels in, with 10-pixel cells, gives offset 3.7: cell 3, caret 4.
  const auto cell_column = static_cast<std::uint16_t>(
      std::min<float>(std::floor(std::min(offset, 65535.0f)), static_cast<float>(text_columns - 1)));
  const auto caret = static_cast<std::uint16_t>(
      std::min<float>(std::clamp(std::round(offset), 0.0f, 65535.0f), text_columns));
  return ControlExtent{text_columns, caret, cell_column};
}

std::optional<PixelRect> PageLayout::control_rect_scrolled(std::uint64_t field,
                                                           float scroll) const {
  std::optional<PixelRect> r = rect_c(field, scroll);
  if (!r) return r;
  const std::uint32_t cell = std::max<std::uint32_t>(cell_width, 1);
  if (first_with(text_inputs, field) != nullptr) {
    const std::uint32_t half = static_cast<std::uint16_t>(r->width / cell) / 2;
    r->width = sat_sub(r->width, cell * std::min<std::uint32_t>(half, 3));
  }
  return r;
}

std::optional<PageTextPoint> PageLayout::cell_at(float x, float y, float scroll,
                                            bool inside_only) const {
  if (text_view.tag == 2) return std::nullopt;
  if (inside_only && !rect_contains(text_view.rect, x, y)) return std::nullopt;
  const float cell = static_cast<float>(std::max<std::uint32_t>(cell_width, 1));
  const float column =
      std::min(std::round(std::max((x - static_cast<float>(text_view.left)) / cell, 0.0f)), 65535.0f);
  // Only an odd tag adds the scroll. With top 100, row height 20 and scroll 50, y = 130 gives 80 /
  // 20, row 4.
  const float s = (text_view.tag & 1) != 0 ? scroll : 0.0f;
  const double row = std::floor(std::max(
      (static_cast<double>(y) + s - text_view.top) / std::max(text_view.row_height, 1.0f), 0.0));
  // Converting a double too large for 64 bits is undefined, so rows from 1.8e19, just under 2^64,
  // become UINT64_MAX.
  return PageTextPoint{row >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(row),
                  static_cast<std::uint16_t>(column)};
}

// Counts whole rows and never returns 0: 500 pixels of 24-pixel rows give 20.
std::uint64_t PageLayout::rows_per_screen() const {
  const float rows = static_cast<float>(body.viewport.height) / std::max(text_row_height, 1.0f);
  return std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max(rows, 0.0f)), 1);
}

}  // namespace vexa::render
