/*
 * Turns pointer positions into row and column points in the read-only text of a dialog, a page or
 * a status card, and keeps the selected range with whichever of them is the target. A press stores
 * an empty range and a drag record, moves replace the range's second end, and finishing drops the
 * drag and an empty range. The first end is the fixed one, so a range may run backwards. While the
 * pointer is held near or past the edge of a dialog or page, extending sets a deadline, and the
 * tick scrolls and extends again. The target is worked out anew as calls come in, so a drag must
 * still match it before it goes on.
 */
#include "app/terminal_view/text_selection.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "render/overlay_text.h"
#include "render/selection_handles.h"

namespace vexa::app {

// Orders the ends first, so a backward drag gives the same text as a forward one. The end column
// is exclusive: with one-column cells, rows "hello" and "world" from row 0 column 3 to row 1
// column 2 give "lo", a newline and "wo". Rows past the end of lines are left out.
std::string text_between(std::span<const std::string> lines, TextPoint a, TextPoint b) {
  const TextPoint from = std::min(a, b);
  const TextPoint to = std::max(a, b);
  std::string out;
  for (std::uint64_t row = from.row; row <= to.row && row < lines.size(); ++row) {
    if (row != from.row) out += '\n';
    const std::uint32_t first = row == from.row ? from.column : 0u;
    // A row before the last is taken to its end: 0x10000 is one more than the largest 16-bit
    // column.
    const std::uint32_t end = row == to.row ? to.column : 0x1'0000u;
    for (const render::OverlayCell& cell : render::shape_cells(lines[row], 0)) {
      // A cell is taken whole or not at all, by its own column, so a wide cell that begins before
      // the first column is left out.
      if (cell.column >= first && cell.column < end) out += cell.text;
    }
  }
  return out;
}

// Gives rows per step, negative for upwards, and 0 while the pointer is well inside. The edges sit
// half a row inward, so scrolling starts before the pointer leaves. With top 100, height 200 and
// rows of 20, the lower edge is 290: y 295 gives 1, y 335 gives floor(2.25) + 1 = 3, and y 400 is
// held at 3. At the upper edge, y 105 gives -1.
int selection_scroll_speed(float top, float height, float line_height, float y) {
  // Keeps the division below away from a zero row height.
  const float h = std::max(line_height, 1.0f);
  float e = 0.0f;
  if (y < top + h / 2) {
    e = y - (top + h / 2);
  } else if (y > top + height - h / 2) {
    e = y - (top + height - h / 2);
  } else {
    return 0;
  }
  if (std::isnan(e)) return 0;
  const float lines = std::min(std::floor(std::abs(e) / h) + 1.0f, 3.0f);
  return e < 0 ? -static_cast<int>(lines) : static_cast<int>(lines);
}

namespace {

std::optional<TextRange> from_dialog(
    const std::optional<std::pair<render::DialogTextPoint, render::DialogTextPoint>>& s) {
  if (!s) return std::nullopt;
  return TextRange{{s->first.row, s->first.column}, {s->second.row, s->second.column}};
}

}  // namespace

// A dialog comes before a page, and a page before a card. A card counts only while its session is
// the active one and its record still exists; the empty dock is ruled out before the active
// session is asked for.
TextTarget App::text_selection_target() const {
  if (prompts_.shown() != nullptr) return TextTarget::Dialog;
  if (page_showing() && current_page() != nullptr) return TextTarget::Page;
  if (const std::optional<SessionId> card = status_cards_.text_session();
      card && !window_state_.dock_layout.empty() && window_state_.active_session().id == *card &&
      status_cards_.card(*card) != nullptr) {
    return TextTarget::Card;
  }
  return TextTarget::None;
}

// The column is rounded to the nearest cell boundary, while the row is the one the point lies in.
// With cells 10 wide and 20 high, a point 26 right of and 26 below the padding gives column 3, row
// 1. Points left of or above the text count as 0.
std::optional<TextPoint> App::status_card_point(float x, float y, bool inside_only) const {
  const std::optional<SessionId> id = status_cards_.text_session();
  const render::SessionStatusRecord* card = id ? status_cards_.card(*id) : nullptr;
  if (card == nullptr || (inside_only && !render::rect_contains(card->panel, x, y))) return std::nullopt;
  const render::GridLayout& g = card->grid;
  const float column = std::round(std::max((x - float(g.x + g.pad_left)) / float(std::max(g.cell_width, 1u)), 0.0f));
  const float row = std::floor(std::max((y - float(g.y + g.pad_top)) / float(std::max(g.cell_height, 1u)), 0.0f));
  // Capped while still floats, because converting a float that does not fit the integer type is
  // undefined.
  return TextPoint{static_cast<std::uint64_t>(std::min(row, 65535.0f)),
                   static_cast<std::uint16_t>(std::min(column, 65535.0f))};
}

// Focuses the session first, since a card is the text target only while its session is active.
// Returns whether the focus or the bound card changed.
bool App::bind_status_card_text(SessionId id) {
  bool changed = false;
  if (const auto found = find_session_path(window_state_.dock_root, id)) {
    changed = focus_session(found->first, found->second);
  }
  // Another card's selection goes; this card's stays for its handles and its menu.
  if (renderer_ && status_cards_.text_session() != id) {
    status_cards_.select(id, std::nullopt, false, *renderer_, palette_);
    mark_redraw();
    changed = true;
  }
  return changed;
}

bool App::press_status_card_text(SessionId id, double x, double y) {
  bind_status_card_text(id);
  if (!renderer_) return false;
  // Binding leaves a selection already on this same card in place, so a new press has to drop it
  // here.
  status_cards_.select(id, std::nullopt, false, *renderer_, palette_);
  begin_text_selection(x, y);
  mark_redraw();
  return true;
}

// The pointer leads into the target's own lines and is null when there is no layout or text cache.
// For a card, the target must come from text_selection_target, because the session id is
// dereferenced unchecked.
const std::vector<std::string>* App::selectable_lines(TextTarget target) const {
  if (target == TextTarget::Dialog) {
    const PromptDialog* dialog = prompts_.shown();
    return dialog != nullptr && dialog->layout ? &dialog->layout->body_lines : nullptr;
  }
  if (target == TextTarget::Page) {
    const PageRecord* record = current_page();
    return record != nullptr && record->text_cache ? &record->text_cache->lines : nullptr;
  }
  if (target == TextTarget::Card) return status_cards_.lines(*status_cards_.text_session());
  return nullptr;
}

// With inside_only false, a point outside the text is still pulled to it, which lets a drag run
// past the edges. If the last of three rows is 5 columns wide, row 9 column 12 becomes row 2
// column 5.
std::optional<TextPoint> App::text_point_at(TextTarget target, float x, float y,
                                            bool inside_only) const {
  const std::vector<std::string>* lines = selectable_lines(target);
  // An empty text would make size() - 1 wrap around below. Lines that are not null also show that
  // the dialog with its layout, or the page, is there to dereference.
  if (lines == nullptr || lines->empty()) return std::nullopt;
  std::optional<TextPoint> at;
  if (target == TextTarget::Card) {
    at = status_card_point(x, y, inside_only);
  } else if (target == TextTarget::Dialog) {
    const PromptDialog& dialog = *prompts_.shown();
    // Overscroll is counted in, so the hit matches the text where it is shown while it is pulled
    // past its end.
    const float scroll = render::rubber_offset(dialog.body_scroll.offset, dialog.body_scroll.overscroll);
    if (const auto p = dialog.layout->cell_at(x, y, scroll, inside_only)) at = TextPoint{p->row, p->column};
  } else {
    const PageRecord& record = *current_page();
    if (!record.layout) return std::nullopt;
    const float scroll = render::rubber_offset(record.scroll, record.overscroll);
    if (const auto p = record.layout->cell_at(x, y, scroll, inside_only)) at = TextPoint{p->row, p->column};
  }
  if (!at) return std::nullopt;
  at->row = std::min<std::uint64_t>(at->row, lines->size() - 1);
  // The row must be clamped before this, because it picks the line whose width limits the column.
  at->column = std::min(at->column, render::chrome_text_width((*lines)[at->row]));
  return at;
}

// Brings each owner's own point types to one TextRange. The ends keep their stored order and may
// be equal, so callers that need real text compare them.
std::optional<TextRange> App::text_selection_of(TextTarget target) const {
  if (target == TextTarget::Dialog) {
    const PromptDialog* dialog = prompts_.shown();
    return dialog != nullptr ? from_dialog(dialog->selection) : std::nullopt;
  }
  if (target == TextTarget::Page) {
    const PageRecord* record = current_page();
    if (record == nullptr || !record->text_selection) return std::nullopt;
    const PageTextSelection& s = *record->text_selection;
    return TextRange{{s.start.row, s.start.column}, {s.end.row, s.end.column}};
  }
  if (target == TextTarget::Card) return status_cards_.text_selection();
  return std::nullopt;
}

// An empty range clears the selection. True means the target was there to take the range and a
// redraw was asked for, not that the range differs from the one before.
bool App::store_text_selection(TextTarget target, std::optional<TextRange> range) {
  if (target == TextTarget::Dialog) {
    PromptDialog* dialog = prompts_.shown();
    if (dialog == nullptr) return false;
    dialog->selection = range.transform([](const TextRange& r) {
      return std::pair{render::DialogTextPoint{r.first.row, r.first.column},
                       render::DialogTextPoint{r.second.row, r.second.column}};
    });
    set_redraw_flag(render::OverlayLayer::Dialog);
    return true;
  }
  if (target == TextTarget::Card) {
    if (!renderer_) return false;
    status_cards_.select(*status_cards_.text_session(), range, window_state_.touch_mode, *renderer_,
                         palette_);
    mark_redraw();
    return true;
  }
  PageRecord* record = target == TextTarget::Page ? current_page() : nullptr;
  if (record == nullptr) return false;
  record->text_selection = range.transform([](const TextRange& r) {
    return PageTextSelection{{r.first.row, r.first.column}, {r.second.row, r.second.column}};
  });
  record->selection_active = range.has_value();
  redraw_pages();
  return true;
}

// Stores a range with both ends equal, which finish_text_selection removes if no move widens it. A
// press beside the text starts nothing.
bool App::begin_text_selection(double x, double y) {
  const TextTarget target = text_selection_target();
  const auto at = text_point_at(target, static_cast<float>(x), static_cast<float>(y), true);
  if (!at) return false;
  const PageRecord* record = target == TextTarget::Page ? current_page() : nullptr;
  text_selections_.drag =
      TextSelectionDrag{target, record != nullptr ? record->serial : 0, std::nullopt, PointPx{x, y},
                        std::nullopt};
  return store_text_selection(target, TextRange{*at, *at});
}

// A dialog that opens during a page drag changes the target, and another page has another serial;
// in both cases the drag must not touch the new text.
bool App::text_drag_current() const {
  const std::optional<TextSelectionDrag>& drag = text_selections_.drag;
  if (!drag || drag->target != text_selection_target()) return false;
  if (drag->target != TextTarget::Page) return true;
  const PageRecord* record = current_page();
  return record != nullptr && record->serial == drag->page;
}

// Gives the top, height and row height of the scrolled area. A status card has none, so a drag
// over it never scrolls by itself.
std::optional<std::array<float, 3>> App::text_area_band(TextTarget target) const {
  if (target == TextTarget::Dialog) {
    const PromptDialog* dialog = prompts_.shown();
    if (dialog == nullptr || !dialog->layout) return std::nullopt;
    const render::PixelRect& r = dialog->layout->body.viewport;
    return std::array<float, 3>{float(r.y), float(r.height), dialog->layout->row_height};
  }
  const PageRecord* record = target == TextTarget::Page ? current_page() : nullptr;
  if (record == nullptr || !record->layout || record->layout->text_view.tag == 2) return std::nullopt;
  const render::TextViewGeometry& view = record->layout->text_view;
  return std::array<float, 3>{float(view.rect.y), float(view.rect.height), view.row_height};
}

// Moves the second end and leaves the first. The grab offset is taken off both for the hit and for
// the scroll speed, so a handle held off its centre behaves as if held at it.
bool App::extend_text_selection(double x, double y) {
  if (!text_drag_current()) return false;
  TextSelectionDrag& drag = *text_selections_.drag;
  const PointPx grab = drag.handle_grab.value_or(PointPx{});
  const auto at = text_point_at(drag.target, static_cast<float>(x - grab.x),
                                static_cast<float>(y - grab.y), false);
  if (!at) return false;
  drag.last = PointPx{x, y};
  const auto band = text_area_band(drag.target);
  const int speed =
      band ? selection_scroll_speed((*band)[0], (*band)[1], (*band)[2], float(y - grab.y)) : 0;
  // Settled before the early returns below: a pointer held still past the edge gives the same
  // point again but must still get its next scroll step.
  if (speed == 0) {
    drag.autoscroll_at.reset();
  } else if (!drag.autoscroll_at) {
    // Set only when no step is pending, or a pointer that keeps moving would put the step off
    // again and again.
    drag.autoscroll_at = base::clock_now(clock_) + TextSelections::kAutoscrollStep;
  }
  const std::optional<TextRange> shown = text_selection_of(drag.target);
  if (!shown || shown->second == *at) return false;
  // A handle may not be dragged onto the fixed end, as that would empty the selection; a plain
  // drag may.
  if (drag.handle_grab && shown->first == *at) return false;
  return store_text_selection(drag.target, TextRange{shown->first, *at});
}

// Taking the drag out first makes a second call do nothing. A press that was never widened leaves
// equal ends, which are cleared here.
bool App::finish_text_selection() {
  if (!std::exchange(text_selections_.drag, std::nullopt)) return false;
  const TextTarget target = text_selection_target();
  const std::optional<TextRange> shown = text_selection_of(target);
  if (shown && shown->first == shown->second) return store_text_selection(target, std::nullopt);
  return false;
}

// Scrolls by whole rows once the deadline has passed: a speed of 2 with rows 18 high moves 36,
// limited by the body's scroll range. A speed other than 0 means a band was found, so the layouts
// used below exist.
bool App::tick_text_selection(base::Instant now) {
  if (!text_drag_current()) return false;
  TextSelectionDrag& drag = *text_selections_.drag;
  if (!drag.autoscroll_at || now < *drag.autoscroll_at) return false;
  const auto band = text_area_band(drag.target);
  const double grab_y = drag.handle_grab ? drag.handle_grab->y : 0.0;
  const int speed = band ? selection_scroll_speed((*band)[0], (*band)[1], (*band)[2],
                                                  static_cast<float>(drag.last.y - grab_y))
                         : 0;
  bool scrolled = false;
  if (speed != 0) {
    const float by = static_cast<float>(speed) * (*band)[2];
    if (drag.target == TextTarget::Dialog) {
      PromptDialog& dialog = *prompts_.shown();
      const float next = dialog.layout->body.clamp_scroll(dialog.body_scroll.offset + by);
      scrolled = next != dialog.body_scroll.offset;
      dialog.body_scroll.offset = next;
      if (scrolled) prompts_.scroll(false, base::Duration{});
    } else {
      PageRecord& record = *current_page();
      const float next = record.layout->body.clamp_scroll(record.scroll + by);
      scrolled = next != record.scroll;
      record.scroll = next;
      if (scrolled) apply_page_scroll(base::Duration{});
    }
  }
  // Extending again sets the next step while the pointer stays out; at the end of the text
  // there is nothing left to scroll and the drag stops asking for steps.
  drag.autoscroll_at.reset();
  const PointPx last = drag.last;
  // The pointer has not moved but the text under it has, so the same position now reaches another
  // row.
  extend_text_selection(last.x, last.y);
  if (!scrolled && text_selections_.drag) text_selections_.drag->autoscroll_at.reset();
  mark_redraw();
  return true;
}

// The time at which tick_text_selection next has work; none without a drag or while the pointer is
// inside.
std::optional<base::Instant> App::text_selection_deadline() const {
  return text_selections_.drag ? text_selections_.drag->autoscroll_at : std::nullopt;
}

// A press on the current selection opens its menu, and one on a word selects it. Where no word is
// found, the old selection stays.
bool App::text_selection_long_press(double x, double y) {
  const TextTarget target = text_selection_target();
  const auto at = text_point_at(target, static_cast<float>(x), static_cast<float>(y), true);
  if (!at) return false;
  if (point_in_text_selection(static_cast<float>(x), static_cast<float>(y))) {
    return open_selection_menu_at(x, y);
  }
  const std::vector<std::string>& lines = *selectable_lines(target);
  const auto [start, end] = render::selection_word_at(lines[at->row], at->column);
  if (start == end) return false;
  text_selections_.drag.reset();
  return store_text_selection(target, TextRange{{at->row, start}, {at->row, end}});
}

std::optional<std::string> App::selected_read_only_text() const {
  const TextTarget target = text_selection_target();
  const std::optional<TextRange> shown = text_selection_of(target);
  const std::vector<std::string>* lines = selectable_lines(target);
  if (!shown || shown->first == shown->second || lines == nullptr) return std::nullopt;
  std::string text = text_between(*lines, shown->first, shown->second);
  // Two different ends can still enclose no cell, as when both lie within one wide cell; there is
  // then nothing to copy.
  if (text.empty()) return std::nullopt;
  return text;
}

bool App::copy_text_selection() {
  const std::optional<std::string> text = selected_read_only_text();
  return text && clipboard_ != nullptr && clipboard_->write_text(*text);
}

bool App::clear_text_selection() {
  const TextTarget target = text_selection_target();
  text_selections_.drag.reset();
  if (!text_selection_of(target)) return false;
  return store_text_selection(target, std::nullopt);
}

}  // namespace vexa::app
