/*
 * Runs text selection over three kinds of read-only text: the shown dialog, the current page and a
 * session's status card. target() decides afresh which one applies, and lines(), point_at(),
 * selection_of(), store() and position_rect() hide their differences, so the gestures work in rows
 * and columns. The selection is kept by the dialog, the page or the card, while drag_ holds only
 * the gesture under way. A drag goes from begin() or grab_handle() through extend() to finish(),
 * and tick() scrolls it on when the time given by deadline() comes.
 */
#include "app/pages/read_only_selection.h"
#include "app/model/window_state.h"
#include "app/model/window_handle.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "render/chrome_text.h"
#include "render/hit_rects.h"
#include "render/list_view.h"
#include "render/overlay_text.h"
#include "render/selection_handles.h"

namespace vexa::app {

namespace {

std::optional<TextRange> from_dialog(
    const std::optional<std::pair<render::DialogTextPoint, render::DialogTextPoint>>& s) {
  if (!s) return std::nullopt;
  return TextRange{{s->first.row, s->first.column}, {s->second.row, s->second.column}};
}

}  // namespace

// The order is the priority: a dialog hides the page's text from selection, and a page the card's.
// Card is returned only when text_session() is set and its card exists, which is why the Card
// branches of other methods dereference it unchecked. They must be given a target that came from
// here.
TextTarget ReadOnlySelection::target() const {
  if (prompts_.shown() != nullptr) return TextTarget::Dialog;
  if (pages_.showing() && pages_.current_page() != nullptr) return TextTarget::Page;
  if (const std::optional<SessionId> card = cards_.text_session();
      card && !context_.window_state().dock_layout.empty() &&
      context_.window_state().active_session().id == *card && cards_.card(*card) != nullptr) {
    return TextTarget::Card;
  }
  return TextTarget::None;
}

std::optional<TextPoint> ReadOnlySelection::status_card_point(float x, float y,
                                                              bool inside_only) const {
  const std::optional<SessionId> id = cards_.text_session();
  const render::SessionStatusRecord* card = id ? cards_.card(*id) : nullptr;
  if (card == nullptr || (inside_only && !render::rect_contains(card->panel, x, y)))
    return std::nullopt;
  const render::GridLayout& g = card->grid;
  // The column is rounded because it names a gap between characters, while the row is floored
  // because it names a line. With cells of 10 by 20 pixels, a point 17 right and 39 down from the
  // text's corner gives column 2 and row 1. The max with 1 prevents a division by zero, and points
  // left of or above the text count as 0.
  const float column =
      std::round(std::max((x - float(g.x + g.pad_left)) / float(std::max(g.cell_width, 1u)), 0.0f));
  const float row =
      std::floor(std::max((y - float(g.y + g.pad_top)) / float(std::max(g.cell_height, 1u)), 0.0f));
  // Limited before the cast, since converting a float too large for the 16-bit column is
  // undefined.
  return TextPoint{static_cast<std::uint64_t>(std::min(row, 65535.0f)),
                   static_cast<std::uint16_t>(std::min(column, 65535.0f))};
}

// Returns whether the focus or the selected card changed.
bool ReadOnlySelection::bind_status_card(SessionId id) {
  const auto found = find_session_path(context_.window_state().dock_root, id);
  bool changed = found && context_.focus_session(found->first, found->second);
  // Another card's selection goes; this card's stays for its handles and its menu.
  if (context_.renderer() && cards_.text_session() != id) {
    cards_.select(id, std::nullopt, false, *context_.renderer(), context_.palette());
    context_.redraw(Redraw::now());
    changed = true;
  }
  return changed;
}

bool ReadOnlySelection::press_status_card(SessionId id, double x, double y) {
  // Comes first because begin() finds its text through target(), which accepts a card only while
  // its session is the active one.
  bind_status_card(id);
  if (!context_.renderer()) return false;
  cards_.select(id, std::nullopt, false, *context_.renderer(), context_.palette());
  // The result is ignored on purpose of the return value: a press on the card that misses its text
  // still counts as handled.
  begin(x, y);
  context_.redraw(Redraw::now());
  return true;
}

// The result is borrowed from the target's own storage and is null while that has no laid-out
// text. Use it before a redraw can replace the lines.
const std::vector<std::string>* ReadOnlySelection::lines(TextTarget target) const {
  if (target == TextTarget::Dialog) {
    const PromptDialog* dialog = prompts_.shown();
    return dialog != nullptr && dialog->layout ? &dialog->layout->body_lines : nullptr;
  }
  if (target == TextTarget::Page) {
    const PageRecord* record = pages_.current_page();
    return record != nullptr && record->text_cache ? &record->text_cache->lines : nullptr;
  }
  if (target == TextTarget::Card) return cards_.lines(*cards_.text_session());
  return nullptr;
}

std::optional<TextPoint> ReadOnlySelection::point_at(TextTarget target, float x, float y,
                                                     bool inside_only) const {
  const std::vector<std::string>* lines = this->lines(target);
  if (lines == nullptr || lines->empty()) return std::nullopt;
  std::optional<TextPoint> at;
  if (target == TextTarget::Card) {
    at = status_card_point(x, y, inside_only);
  } else if (target == TextTarget::Dialog) {
    // The lines found above prove that the dialog and its layout exist. A page's lines come from
    // its text cache instead, so its layout needs the separate test below.
    const PromptDialog& dialog = *prompts_.shown();
    const float scroll =
        render::rubber_offset(dialog.body_scroll.offset, dialog.body_scroll.overscroll);
    if (const auto p = dialog.layout->cell_at(x, y, scroll, inside_only))
      at = TextPoint{p->row, p->column};
  } else {
    const PageRecord& record = *pages_.current_page();
    if (!record.layout) return std::nullopt;
    const float scroll = render::rubber_offset(record.scroll, record.overscroll);
    if (const auto p = record.layout->cell_at(x, y, scroll, inside_only))
      at = TextPoint{p->row, p->column};
  }
  if (!at) return std::nullopt;
  at->row = std::min<std::uint64_t>(at->row, lines->size() - 1);
  at->column = std::min(at->column, render::chrome_text_width((*lines)[at->row]));
  return at;
}

// The range is in drag order: first is the end that stays and second the one that moves, so a drag
// upwards gives a second before its first. Callers that need reading order sort the two.
std::optional<TextRange> ReadOnlySelection::selection_of(TextTarget target) const {
  if (target == TextTarget::Dialog) {
    const PromptDialog* dialog = prompts_.shown();
    return dialog != nullptr ? from_dialog(dialog->selection) : std::nullopt;
  }
  if (target == TextTarget::Page) {
    const PageRecord* record = pages_.current_page();
    if (record == nullptr || !record->text_selection) return std::nullopt;
    const PageTextSelection& s = *record->text_selection;
    return TextRange{{s.start.row, s.start.column}, {s.end.row, s.end.column}};
  }
  if (target == TextTarget::Card) return cards_.text_selection();
  return std::nullopt;
}

// An empty range clears the selection, as transform passes the emptiness on. The result tells
// whether there was a target to write to, not whether the value changed.
bool ReadOnlySelection::store(TextTarget target, std::optional<TextRange> range) {
  if (target == TextTarget::Dialog) {
    PromptDialog* dialog = prompts_.shown();
    if (dialog == nullptr) return false;
    dialog->selection = range.transform([](const TextRange& r) {
      return std::pair{render::DialogTextPoint{r.first.row, r.first.column},
                       render::DialogTextPoint{r.second.row, r.second.column}};
    });
    context_.redraw(Redraw::layer(render::OverlayLayer::Dialog));
    return true;
  }
  if (target == TextTarget::Card) {
    if (!context_.renderer()) return false;
    cards_.select(*cards_.text_session(), range, context_.window_state().touch_mode,
                  *context_.renderer(), context_.palette());
    context_.redraw(Redraw::now());
    return true;
  }
  // TextTarget::None ends up here as well and is refused through the null record.
  PageRecord* record = target == TextTarget::Page ? pages_.current_page() : nullptr;
  if (record == nullptr) return false;
  record->text_selection = range.transform([](const TextRange& r) {
    return PageTextSelection{{r.first.row, r.first.column}, {r.second.row, r.second.column}};
  });
  // Kept in step with text_selection, so change the two together.
  record->selection_active = range.has_value();
  pages_.redraw();
  return true;
}

bool ReadOnlySelection::begin(double x, double y) {
  const TextTarget target = this->target();
  const auto at = point_at(target, static_cast<float>(x), static_cast<float>(y), true);
  if (!at) return false;
  const PageRecord* record = target == TextTarget::Page ? pages_.current_page() : nullptr;
  // The page's serial lets drag_current() notice that another page has come up since. The last
  // field is empty because this drag follows the pointer itself, not a grabbed handle.
  drag_ = TextSelectionDrag{target, record != nullptr ? record->serial : 0, std::nullopt,
                            PointPx{x, y}, std::nullopt};
  // Starts as an empty range at the pressed point; finish() removes it if the drag never widens
  // it.
  return store(target, TextRange{*at, *at});
}

// If a dialog opens over a page in mid-drag, target() changes and the drag stops taking effect
// instead of selecting in the dialog.
bool ReadOnlySelection::drag_current() const {
  const std::optional<TextSelectionDrag>& drag = drag_;
  if (!drag || drag->target != target()) return false;
  if (drag->target != TextTarget::Page) return true;
  const PageRecord* record = pages_.current_page();
  return record != nullptr && record->serial == drag->page;
}

// Gives the top, the height and the row height of the visible text. A card has no band, so a drag
// on one never scrolls by itself.
std::optional<std::array<float, 3>> ReadOnlySelection::area_band(TextTarget target) const {
  if (target == TextTarget::Dialog) {
    const PromptDialog* dialog = prompts_.shown();
    if (dialog == nullptr || !dialog->layout) return std::nullopt;
    const render::PixelRect& r = dialog->layout->body.viewport;
    return std::array<float, 3>{float(r.y), float(r.height), dialog->layout->row_height};
  }
  const PageRecord* record = target == TextTarget::Page ? pages_.current_page() : nullptr;
  if (record == nullptr || !record->layout || record->layout->text_view.tag == 2)
    return std::nullopt;
  const render::TextViewGeometry& view = record->layout->text_view;
  return std::array<float, 3>{float(view.rect.y), float(view.rect.height), view.row_height};
}

bool ReadOnlySelection::extend(double x, double y) {
  if (!drag_current()) return false;
  TextSelectionDrag& drag = *drag_;
  // Taking off the grab offset keeps the end on its row rather than under the finger: a handle
  // held 30 pixels below the middle of its row, with the pointer at y 230, selects at y 200.
  const PointPx grab = drag.handle_grab.value_or(PointPx{});
  const auto at =
      point_at(drag.target, static_cast<float>(x - grab.x), static_cast<float>(y - grab.y), false);
  if (!at) return false;
  // Kept as the raw pointer position, because tick() hands it back to this method, which takes the
  // grab offset off again.
  drag.last = PointPx{x, y};
  const auto band = area_band(drag.target);
  const int speed =
      band ? selection_scroll_speed((*band)[0], (*band)[1], (*band)[2], float(y - grab.y)) : 0;
  if (speed == 0) {
    drag.autoscroll_at.reset();
  } else if (!drag.autoscroll_at) {
    // Set only when no step is pending; otherwise a pointer that keeps moving would push the step
    // back each time and the text might never scroll.
    drag.autoscroll_at = base::clock_now(context_.clock()) + kAutoscrollStep;
  }
  const std::optional<TextRange> shown = selection_of(drag.target);
  if (!shown || shown->second == *at) return false;
  // A handle cannot be dragged onto the other end, which would empty the selection; a plain drag
  // may pass through empty on its way.
  if (drag.handle_grab && shown->first == *at) return false;
  return store(drag.target, TextRange{shown->first, *at});
}

// False covers both no drag and a selection that stays as it is; only removing an empty range
// returns true.
bool ReadOnlySelection::finish() {
  if (!std::exchange(drag_, std::nullopt)) return false;
  const TextTarget target = this->target();
  const std::optional<TextRange> shown = selection_of(target);
  if (shown && shown->first == shown->second) return store(target, std::nullopt);
  return false;
}

bool ReadOnlySelection::tick(base::Instant now) {
  if (!drag_current()) return false;
  TextSelectionDrag& drag = *drag_;
  if (!drag.autoscroll_at || now < *drag.autoscroll_at) return false;
  const auto band = area_band(drag.target);
  const double grab_y = drag.handle_grab ? drag.handle_grab->y : 0.0;
  // Worked out again from the last pointer position, as no event need have arrived since the
  // previous step.
  const int speed = band ? selection_scroll_speed((*band)[0], (*band)[1], (*band)[2],
                                                  static_cast<float>(drag.last.y - grab_y))
                         : 0;
  bool scrolled = false;
  if (speed != 0) {
    // The speed is a signed number of rows: 2 with 20-pixel rows scrolls 40 pixels. A speed other
    // than 0 implies that the band exists.
    const float by = static_cast<float>(speed) * (*band)[2];
    if (drag.target == TextTarget::Dialog) {
      PromptDialog& dialog = *prompts_.shown();
      const float next = dialog.layout->body.clamp_scroll(dialog.body_scroll.offset + by);
      scrolled = next != dialog.body_scroll.offset;
      dialog.body_scroll.offset = next;
      // Zero duration, so that the text on screen is already where the extend() below looks for
      // it.
      if (scrolled) prompts_.scroll(false, base::Duration{});
    } else {
      // Only a page can get here, since a card has no band and so no speed, and area_band() has
      // already checked the record and its layout.
      PageRecord& record = *pages_.current_page();
      const float next = record.layout->body.clamp_scroll(record.scroll + by);
      scrolled = next != record.scroll;
      record.scroll = next;
      if (scrolled) pages_.apply_scroll(base::Duration{});
    }
  }
  // Extending again sets the next step while the pointer stays out; at the end of the text
  // there is nothing left to scroll and the drag stops asking for steps.
  drag.autoscroll_at.reset();
  const PointPx last = drag.last;
  extend(last.x, last.y);
  if (!scrolled && drag_) drag_->autoscroll_at.reset();
  context_.redraw(Redraw::now());
  return true;
}

std::optional<base::Instant> ReadOnlySelection::deadline() const {
  return drag_ ? drag_->autoscroll_at : std::nullopt;
}

// Pressing on the selection opens its menu and leaves it alone; elsewhere the word under the point
// becomes the new selection.
bool ReadOnlySelection::long_press(double x, double y) {
  const TextTarget target = this->target();
  const auto at = point_at(target, static_cast<float>(x), static_cast<float>(y), true);
  if (!at) return false;
  if (point_in_selection(static_cast<float>(x), static_cast<float>(y))) {
    return open_menu_at(x, y);
  }
  // Not null, because point_at() found a point in these lines.
  const std::vector<std::string>& lines = *this->lines(target);
  const auto [start, end] = render::selection_word_at(lines[at->row], at->column);
  if (start == end) return false;
  // A drag begun by the same press would otherwise go on and reshape the word as the finger moves.
  drag_.reset();
  return store(target, TextRange{{at->row, start}, {at->row, end}});
}

std::optional<std::string> ReadOnlySelection::selected_text() const {
  const TextTarget target = this->target();
  const std::optional<TextRange> shown = selection_of(target);
  const std::vector<std::string>* lines = this->lines(target);
  if (!shown || shown->first == shown->second || lines == nullptr) return std::nullopt;
  std::string text = text_between(*lines, shown->first, shown->second);
  // Empty text counts as no selection, so copy() does not overwrite the clipboard with nothing.
  if (text.empty()) return std::nullopt;
  return text;
}

bool ReadOnlySelection::copy() {
  const std::optional<std::string> text = selected_text();
  AppClipboard* clipboard = clipboard_;
  return text && clipboard != nullptr && clipboard->write_text(*text);
}

bool ReadOnlySelection::clear() {
  const TextTarget target = this->target();
  drag_.reset();
  // The drag has ended either way; the result tells only whether there was a selection to remove.
  if (!selection_of(target)) return false;
  return store(target, std::nullopt);
}

// Turns a text position into its x, its top and its row height in pixels, with the scroll taken
// in. It is the reverse of point_at(), so the two must agree on origin, cell size and scroll.
std::optional<std::array<float, 3>> ReadOnlySelection::position_rect(TextTarget target,
                                                                     TextPoint at) const {
  if (target == TextTarget::Dialog) {
    const PromptDialog* dialog = prompts_.shown();
    if (dialog == nullptr || !dialog->layout) return std::nullopt;
    const float scroll =
        render::rubber_offset(dialog->body_scroll.offset, dialog->body_scroll.overscroll);
    return dialog->layout->cell_rect(at.row, at.column, scroll);
  }
  if (target == TextTarget::Card) {
    const render::SessionStatusRecord* card = cards_.card(*cards_.text_session());
    if (card == nullptr) return std::nullopt;
    const render::GridLayout& g = card->grid;
    return std::array<float, 3>{float(g.x + g.pad_left) + float(at.column) * float(g.cell_width),
                                float(g.y + g.pad_top) + float(at.row) * float(g.cell_height),
                                float(g.cell_height)};
  }
  const PageRecord* page = target == TextTarget::Page ? pages_.current_page() : nullptr;
  if (page == nullptr || !page->layout || page->layout->text_view.tag == 2) return std::nullopt;
  const render::PageLayout& layout = *page->layout;
  const render::TextViewGeometry& view = layout.text_view;
  // Only a view whose tag has the low bit set moves with the page's scroll; the rows of others
  // stay put.
  const float scroll =
      (view.tag & 1) != 0 ? render::rubber_offset(page->scroll, page->overscroll) : 0.0f;
  // With the view's top at 100, 20-pixel rows and a scroll of 150, row 10 is drawn at y 150.
  return std::array<float, 3>{float(view.left) + float(at.column) * float(layout.cell_width),
                              float(view.top) + float(at.row) * view.row_height - scroll,
                              view.row_height};
}

bool ReadOnlySelection::point_in_selection(float x, float y) const {
  const TextTarget target = this->target();
  const std::optional<TextRange> shown = selection_of(target);
  if (!shown || shown->first == shown->second) return false;
  // The point is not required to lie inside the text, so one past the end of a line is pulled to
  // the nearest position before the test.
  const auto at = point_at(target, x, y, false);
  if (!at) return false;
  // Puts the ends of a backward drag in order. minmax returns references into `shown`, so that
  // must stay a named local for as long as start and end are used.
  const auto [start, end] = std::minmax(shown->first, shown->second);
  return start <= *at && *at <= end;
}

bool ReadOnlySelection::point_in_card_selection(float x, float y) const {
  if (target() != TextTarget::Card) return false;
  const render::SessionStatusRecord* card = cards_.card(*cards_.text_session());
  // The panel test is needed because point_in_selection() also accepts points outside the card,
  // after limiting them to its text.
  return card != nullptr && render::rect_contains(card->panel, x, y) && point_in_selection(x, y);
}

// A rectangle of no width, meant as a menu anchor, reaching from above the start's knob to below
// the end's. Its x is the given one or else the selection's end.
std::optional<render::PixelRect> ReadOnlySelection::bounds(std::optional<float> x) const {
  const TextTarget target = this->target();
  const std::optional<TextRange> shown = selection_of(target);
  if (!shown || shown->first == shown->second) return std::nullopt;
  const auto [start, end] = std::minmax(shown->first, shown->second);
  const auto a = position_rect(target, start);
  const auto b = position_rect(target, end);
  if (!a || !b) return std::nullopt;
  const float h = (*a)[2];
  const float knob = render::selection_knob_size(h);
  const float top = std::max((*a)[1] - knob, 0.0f);
  // With the start at y 100, the end at y 140, 20-pixel rows and a 10-pixel knob, the top is 90
  // and the height 80. The height is measured from the limited top, so the bottom stays right when
  // the knob would stick out above the window.
  return render::PixelRect{render::trunc_to_u32(std::max(x.value_or((*b)[0]), 0.0f)),
                           render::trunc_to_u32(top), 0,
                           render::round_to_u32((*b)[1] + h + knob - top)};
}

bool ReadOnlySelection::open_menu(render::PixelRect anchor) {
  // Without selected text Copy and Clear are still listed, but disabled.
  const bool selected = selected_text().has_value();
  const auto item = [](base::TextId label, std::optional<std::string> hint,
                       SelectionMenuCommand command, bool enabled) {
    return MenuItem{base::text_string(label), std::move(hint),
                    MenuAction{MenuAction::TextSelection{command}}, enabled, false};
  };
  std::vector<MenuItem> items;
  items.push_back(item(base::TextId::Copy, "Ctrl+C", SelectionMenuCommand::Copy, selected));
  items.push_back(
      item(base::TextId::SelectAll, std::nullopt, SelectionMenuCommand::SelectAll, true));
  items.push_back(
      item(base::TextId::ClearSelection, std::nullopt, SelectionMenuCommand::Clear, selected));
  return menu_.open(anchor, std::move(items));
}

bool ReadOnlySelection::open_menu_at(double x, double y) {
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  if (!point_at(target(), fx, fy, false)) return false;
  std::optional<render::PixelRect> anchor;
  // On the selection the anchor spans its full height at the pointer's x; elsewhere it is just the
  // pointer's position.
  if (point_in_selection(fx, fy)) anchor = this->bounds(fx);
  return open_menu(
      anchor.value_or(render::PixelRect{render::trunc_to_u32(x), render::trunc_to_u32(y), 0, 0}));
}

bool ReadOnlySelection::select_all() {
  const TextTarget target = this->target();
  const std::vector<std::string>* lines = this->lines(target);
  if (lines == nullptr || lines->empty()) return false;
  drag_.reset();
  const std::uint64_t last = lines->size() - 1;
  // The end lies after the last character: five lines, the last 7 columns wide, give a range from
  // row 0, column 0 to row 4, column 7.
  if (!store(target, TextRange{{0, 0}, {last, render::chrome_text_width((*lines)[last])}})) {
    return false;
  }
  // A finger has no Ctrl+C: the menu comes back at the selection.
  if (context_.window_state().touch_mode) {
    if (const auto bounds = this->bounds(std::nullopt)) open_menu(*bounds);
  }
  return true;
}

bool ReadOnlySelection::run_menu(SelectionMenuCommand command) {
  switch (command) {
    // When the copy fails, clear() is not run and the selection stays.
    case SelectionMenuCommand::Copy:
      // The menu's copy is done with the selection; Ctrl+C keeps it.
      return copy() && clear();
    case SelectionMenuCommand::SelectAll:
      return select_all();
    case SelectionMenuCommand::Clear:
      return clear();
  }
  return false;
}

// Looks for the selection end nearest the touch and turns it into the moving end of a new drag.
// Nothing is changed when neither end is within reach.
bool ReadOnlySelection::grab_handle(double x, double y) {
  if (!context_.window_state().touch_mode) return false;
  const TextTarget target = this->target();
  const std::optional<TextRange> shown = selection_of(target);
  if (!shown || shown->first == shown->second) return false;
  const auto [start, end] = std::minmax(shown->first, shown->second);
  const double scale = std::max(context_.window().scale_factor(), 1.0);
  // The touch area is at least 44 pixels across and grows with the scale: at 1.5 it is 66, which
  // gives a reach of 33 around the knob's centre.
  const double touch = std::max(44.0, std::round(44.0 * scale));
  struct Hit {
    double distance = 0;
    TextPoint fixed, moving;
    std::array<float, 3> at{};
  };
  std::optional<Hit> best;
  for (const bool is_end : {false, true}) {
    const TextPoint moving = is_end ? end : start;
    const auto at = position_rect(target, moving);
    if (!at) continue;
    const double h = (*at)[2];
    const double knob = render::selection_knob_size(float(h));
    // The start's knob sits above its row and the end's below. With 20-pixel rows and a 10-pixel
    // knob, a start at y 100 is centred on 95 and an end at y 140 on 165.
    const double cy = is_end ? (*at)[1] + h + knob / 2 : (*at)[1] - knob / 2;
    const double reach = std::max(touch / 2, std::isnan(knob) ? 0.0 : knob);
    const double distance = std::hypot(x - (*at)[0], y - cy);
    // The upright bar beside the text can be grabbed too, but only within half the reach to either
    // side, so that it takes up less of the text around it.
    const bool on_bar = std::abs(x - (*at)[0]) <= reach / 2 && y >= (*at)[1] && y <= (*at)[1] + h;
    if (distance > reach && !on_bar) continue;
    // The start wins a tie: it is tried first.
    if (!best || distance < best->distance) best = Hit{distance, is_end ? start : end, moving, *at};
  }
  if (!best) return false;
  menu_.close();
  // The opposite end is stored first, since extend() keeps the first and moves the second.
  // Grabbing the start therefore leaves the range reversed.
  store(target, TextRange{best->fixed, best->moving});
  const PageRecord* record = target == TextTarget::Page ? pages_.current_page() : nullptr;
  // Measured from the middle of the row, so that small movements of the finger stay on the same
  // row. Knobs lie outside their rows, and without this offset the first move would jump to a
  // neighbouring line.
  const PointPx grab{x - best->at[0], y - (best->at[1] + best->at[2] / 2)};
  drag_ = TextSelectionDrag{target, record != nullptr ? record->serial : 0, std::nullopt,
                            PointPx{x, y}, grab};
  return true;
}

}  // namespace vexa::app
