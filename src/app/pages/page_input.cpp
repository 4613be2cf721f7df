// Page input: what a press on a page element, a footer button, a tab or a field does, and the
// smaller operations the page keys reuse (activate a row, step a tab, focus the first target,
// open a row's menu, paste into a field). All act on the current page.
#include "app/pages/page_input.h"
#include "app/model/window_state.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "app/input/printable_text.h"
#include "app/model/app_event.h"
#include "app/pages/page_focus.h"
#include "base/overloaded.h"
#include "base/text.h"

namespace vexa::app {

namespace {

constexpr base::Duration kPageSlide = base::Duration::from_millis(160);

// hit_test, activate_field and open_row_menu all take their offset from here, so presses and menu
// anchors are measured against the same scroll position.
float shown_scroll(const PageRecord& record) {
  return render::rubber_offset(record.scroll, record.overscroll);
}

// The choice whose label is the field's shown value, when the field is a picker.
std::optional<std::size_t> matching_choice(const FormField& field,
                                           const std::vector<FieldChoice>& choices) {
  if (field.kind != FormField::Kind::Dropdown && field.kind != FormField::Kind::Stepper) {
    return std::nullopt;
  }
  if (!field.value) return std::nullopt;
  // When several choices share a label the first one wins, and stepping goes on from there.
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].label == *field.value) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<render::PageHit> PageInput::hit_test(float x, float y,
                                                   std::uint32_t min_target) const {
  const PageRecord* record = pages_.current_page();
  if (record == nullptr || !record->layout) return std::nullopt;
  return record->layout->hit_test(x, y, min_target, shown_scroll(*record), record->tab_scroll);
}

bool PageInput::point_in_card(float x, float y) const {
  const PageRecord* record = pages_.current_page();
  return record != nullptr && record->layout && render::rect_contains(record->layout->card, x, y);
}

// Clears the transient marks that a new press ends, sets how row focus is shown, then hands the
// hit to the handler for its kind. The hit must come from the current page's layout, since its
// indexes are applied to the current record. Most handlers return true when the press had an
// effect, and some pass on the result of the action or menu they start.
bool PageInput::press_element(const render::PageHit& hit) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  // The flag is cleared as it is read, so it swallows a single press, which is reported as
  // handled.
  if (std::exchange(record->swallow_input, false)) return true;
  record->pressed_field.reset();
  const bool on_tabs = std::holds_alternative<render::PageHit::Tab>(hit.value) ||
                       std::holds_alternative<render::PageHit::TabArrow>(hit.value);
  // Focus on the strip survives a press on a tab or its arrows, because select_tab reads tab_focus
  // to decide whether the new tab's first row or field takes the focus.
  if (!on_tabs) record->tab_focus = false;
  const bool on_row = std::holds_alternative<render::PageHit::Row>(hit.value) ||
                      std::holds_alternative<render::PageHit::RowPart>(hit.value) ||
                      std::holds_alternative<render::PageHit::RowMenu>(hit.value);
  const bool touch = context_.window_state().touch_mode;
  // A row counts as selected only while its focus is shown: the row a page opens with, focused
  // but not shown so after a mouse opened the page, takes a first click as every other row does.
  const bool row_shown = record->row_focus_mode != FocusMode::None;
  // row_shown has to be read before this block: a mouse press on a row sets the mode to Pointer,
  // after which every such press would look like one on a row already shown as focused.
  if (touch) {
    if (record->row_focus_mode != FocusMode::Navigated) record->row_focus_mode = FocusMode::None;
  } else {
    record->row_focus_mode = on_row ? FocusMode::Pointer : FocusMode::None;
  }
  // Kept so that the record can be looked up again after a menu has opened, instead of relying on
  // the earlier pointer.
  const std::uint64_t serial = record->serial;
  return std::visit(
      base::Overloaded{
          [&](const render::PageHit::Button& b) {
            return activate_button(static_cast<std::size_t>(b.id));
          },
          [&](const render::PageHit::SubtitlePicker&) {
            if (!record->layout || !record->layout->subtitle_picker) return false;
            std::vector<MenuEntry> entries;
            const PageAction refresh = record->page->refresh_action();
            // Refresh comes first in the menu, and only when the page has such an action and shows
            // no status badge; the path segments follow in their own order.
            if (!refresh.is_none() && !record->page->status_badge()) {
              entries.push_back({base::text_string(base::TextId::Refresh), refresh, 0});
            }
            for (MenuEntry& segment : record->page->path_segments()) {
              entries.push_back(std::move(segment));
            }
            const render::PixelRect anchor = *record->layout->subtitle_picker;
            if (!menu_.open(anchor, menu_entries_for(entries, std::nullopt, serial))) return false;
            if (PageRecord* again = pages_.find(serial)) {
              again->menu_origin = MenuOrigin::Subtitle;
              again->anchor = AnchorKind::Subtitle;
            }
            return true;
          },
          [&](const render::PageHit::Field& f) {
            record->pressed_field = static_cast<std::size_t>(f.field);
            return activate_field(static_cast<std::size_t>(f.field));
          },
          [&](const render::PageHit::FieldPart& p) {
            record->pressed_field = static_cast<std::size_t>(p.field);
            record->focused_field = static_cast<std::size_t>(p.field);
            record->focused_button.reset();
            pages_.redraw();
            // The result is dropped on purpose of the return below: a press at either end of the
            // choices changes nothing but still counts as handled. Part 0 steps back, any other
            // part forward.
            cycle_field_choice(static_cast<std::size_t>(p.field), p.part != 0);
            return true;
          },
          [&](const render::PageHit::TextInput& t) {
            const auto field = static_cast<std::size_t>(t.field);
            // A second press on the field being edited ends the editing but leaves the field
            // focused.
            if (record->edit_state == field) {
              record->edit_state.reset();
            } else {
              record->edit_state = field;
            }
            record->focused_field = field;
            record->focused_button.reset();
            pages_.redraw();
            return true;
          },
          [&](const render::PageHit::RowMenu& m) {
            return open_row_menu(static_cast<std::size_t>(m.row));
          },
          [&](const render::PageHit::RowPart& p) {
            // The row's entries are fetched anew at the press, so the index from the hit is
            // checked against the current list before use.
            const std::vector<MenuEntry> entries =
                record->page->item_menu(static_cast<std::size_t>(p.row));
            if (p.entry >= entries.size() || entries[p.entry].action.is_none()) return false;
            return pages_.run_action(entries[p.entry].action, static_cast<std::size_t>(p.row));
          },
          [&](const render::PageHit::Banner&) {
            record->menu_origin = MenuOrigin::Banner;
            record->anchor = AnchorKind::Banner;
            const PageAction action = record->page->banner_action();
            if (action.is_none()) return false;
            return pages_.run_action(action, std::nullopt);
          },
          [&](const render::PageHit::Tab& t) {
            return select_tab(static_cast<std::size_t>(t.id));
          },
          [&](const render::PageHit::BackButton&) { return pages_.navigate_back(); },
          [&](const render::PageHit::TabArrow& arrow) {
            if (!record->layout || !record->layout->tab_strip) return false;
            const render::TabStripView& strip = *record->layout->tab_strip;
            // An arrow moves the strip by four fifths of its visible length, so some tabs stay in
            // view. With 500 visible and a max_scroll of 300, a step from 0 asks for 400 and stops
            // at 300; the next one in that direction returns false.
            const float step = strip.visible_length() * (arrow.direction == 0 ? -1.0f : 1.0f);
            const float next = std::clamp(record->tab_scroll + 0.8f * step, 0.0f,
                                          std::max(strip.max_scroll, 0.0f));
            if (next == record->tab_scroll && !std::isnan(record->tab_scroll)) return false;
            record->tab_scroll = next;
            // Any speed left from an earlier movement is dropped, so that it does not add to this
            // step.
            record->tab_velocity = 0.0f;
            pages_.apply_tab_strip_scroll(kPageSlide);
            return true;
          },
          [&](const render::PageHit::Row& r) {
            const auto row = static_cast<std::size_t>(r.row);
            if (touch) {
              if (record->page->tap_activates_row(row)) return activate_row(row);
              // The first tap on a row focuses it and is remembered; a second tap on the same row,
              // still focused, opens its menu. pending_tap is cleared before the menu opens, so a
              // third tap counts as a first one again.
              const bool second = record->pending_tap == row && record->focused_row == row;
              record->pending_tap.reset();
              if (second) return open_row_menu(row);
              record->pending_tap = row;
            } else {
              // A mouse press does not run the row's action here. It only decides whether the row
              // is to be activated and stores that in row_press_ with the page's serial and the
              // cursor position. While a footer button has the focus, a click on the focused row
              // just brings the focus back, unless the page activates or marks rows on a click.
              const bool activate =
                  record->page->click_activates_row() || record->page->marks_rows() ||
                  (row_shown && record->focused_row == row && !record->focused_button);
              record->pending_tap.reset();
              row_press_ = RowPress{row, serial, activate, context_.window_state().last_cursor_x, context_.window_state().last_cursor_y};
            }
            record->focused_row = row;
            record->focused_button.reset();
            record->reveal_pending = true;
            pages_.redraw();
            return true;
          },
      },
      hit.value);
}

// The row is focused before its action runs, and the record is not touched afterwards, since an
// action may change the pages.
bool PageInput::activate_row(std::size_t row) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr || row >= record->page->list_items().size()) return false;
  record->focused_row = row;
  const PageAction action = record->page->item_action(row);
  pages_.redraw();
  return pages_.run_action(action, row);
}

bool PageInput::activate_button(std::size_t index) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  const std::vector<FooterButton> buttons = record->page->buttons();
  if (index >= buttons.size()) return false;
  // The anchor is recorded before the enabled checks, so it names this button even when the press
  // is refused. The action receives the focused row, which lets a footer button work on the row
  // chosen in the list.
  record->anchor = AnchorKind::FooterButton;
  record->anchor_id = index;
  if (!record->page->buttons_enabled() || buttons[index].disabled) return false;
  return pages_.run_action(buttons[index].action, record->focused_row);
}

bool PageInput::activate_default_button() {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  const std::vector<FooterButton> buttons = record->page->buttons();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Only the first primary button is tried: if it is disabled the result is false, and later
    // ones are not looked at.
    if (buttons[i].style == FooterButton::kPrimary) return activate_button(i);
  }
  return false;
}

bool PageInput::step_tab(bool forward) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  const std::size_t n = page_tab_labels(*record->page).size();
  const std::size_t cur = page_selected_tab(*record);
  if (n == 0) return false;
  // Steps stop at the ends instead of wrapping: with 3 tabs, forward from 2 gives 2 again and the
  // result is false.
  const std::size_t target = forward ? std::min(n - 1, cur + 1) : (cur == 0 ? 0 : cur - 1);
  if (target == cur) return false;
  return select_tab(target);
}

// Handles both kinds of tabs: the page's own, where the page holds the selection, and form
// sections, where the record does. Choosing the tab already selected keeps focus and scroll but
// still returns true and asks for the tab to be brought into view.
bool PageInput::select_tab(std::size_t index) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr || index >= page_tab_labels(*record->page).size()) return false;
  Page& page = *record->page;
  bool changed = false;
  if (!page.tabs().empty()) {
    if (index != page.selected_tab()) {
      page.select_tab(index);
      record->focused_row.reset();
      if (!record->tab_focus && !page.list_items().empty()) record->focused_row = 0;
      changed = true;
    }
  } else if (index != record->selected_section) {
    // Must be set before page_visible_fields is called below, which reads it to find the new
    // section's first field.
    record->selected_section = index;
    record->focused_field.reset();
    if (!record->tab_focus) {
      record->focused_field = page_visible_fields(*record, page.form_fields()).first;
    }
    changed = true;
  }
  if (changed) {
    record->focused_button.reset();
    record->scroll = 0.0f;
  }
  record->tab_reveal = index;
  pages_.redraw();
  return true;
}

bool PageInput::focus_start() {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  record->tab_focus = false;
  const std::vector<FormField> fields = record->page->form_fields();
  if (!fields.empty()) {
    // In a form split into sections this is the first field of the section shown, not of the whole
    // form.
    record->focused_field = page_visible_fields(*record, fields).first;
  } else {
    record->focused_row.reset();
    if (!record->page->list_items().empty()) record->focused_row = 0;
    record->reveal_pending = true;
  }
  pages_.redraw();
  return true;
}

// Focuses the field and, if it offers choices, opens them as a menu at the field. A stepper or a
// field without choices is only focused, which counts as success. False means a bad index, or
// choices that could not be shown; in the latter case the focus has already moved.
bool PageInput::activate_field(std::size_t field) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  const std::vector<FormField> fields = record->page->form_fields();
  if (field >= fields.size()) return false;
  record->focused_field = field;
  record->focused_button.reset();
  pages_.redraw();
  if (fields[field].kind == FormField::Kind::Stepper) return true;
  const std::optional<std::vector<FieldChoice>> choices = record->page->field_choices(field);
  if (!choices) return true;
  if (!record->layout) return false;
  const std::optional<render::PixelRect> anchor =
      record->layout->rect_c(field, shown_scroll(*record));
  if (!anchor) return false;
  const std::optional<std::size_t> matched = matching_choice(fields[field], *choices);
  std::vector<MenuItem> items;
  items.reserve(choices->size());
  for (const FieldChoice& choice : *choices) {
    // One item is made for each choice in the same order, so an index into the choices is also
    // valid for the items. A choice without an action is listed but disabled.
    items.push_back({choice.label, std::nullopt,
                     MenuAction{MenuAction::FieldChoice{choice, field}}, !choice.action.is_none(),
                     false});
  }
  // Mode and serial are copied out before the menu opens, because the old record pointer is not
  // used after that.
  const FocusMode mode = record->row_focus_mode;
  const std::uint64_t serial = record->serial;
  if (!menu_.open(*anchor, std::move(items))) return false;
  if (PageRecord* again = pages_.find(serial)) {
    again->menu_origin = MenuOrigin::FieldChoices;
    again->picker_field = field;
    again->anchor = AnchorKind::Field;
    again->anchor_id = field;
  }
  // The menu starts on the field's current value if that item is enabled. The highlight is marked
  // as a keyboard one only when the keyboard was in use, and is otherwise kept hidden.
  if (matched && menu_.shown() && menu_.shown()->items[*matched].enabled) {
    menu_.shown()->highlighted = *matched;
    menu_.shown()->highlight_source =
        mode == FocusMode::Keyboard ? kHighlightKeyboard : kHighlightHidden;
    context_.redraw(Redraw::layer(render::OverlayLayer::Menu));
  }
  return true;
}

bool PageInput::cycle_field_choice(std::size_t field, bool forward) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  const std::vector<FormField> fields = record->page->form_fields();
  if (field >= fields.size()) return false;
  const std::optional<std::vector<FieldChoice>> choices = record->page->field_choices(field);
  if (!choices || choices->empty()) return false;
  const std::optional<std::size_t> current = matching_choice(fields[field], *choices);
  std::size_t target = 0;
  // A value that matches no choice starts at the first one, whichever way the step goes. With 3
  // choices and the second current, forward picks the third; one more step forward returns false
  // without running an action.
  if (current) {
    target = forward ? std::min(*current + 1, choices->size() - 1) : (*current == 0 ? 0 : *current - 1);
    if (target == *current) return false;
  }
  return pages_.run_action((*choices)[target].action, field);
}

bool PageInput::move_focus(int delta) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  const bool strip = !page_tab_labels(*record->page).empty();
  // Only a single step up from the first row, or with no row focused, reaches the tab strip. A
  // larger jump such as -10 is clamped to the first row further down.
  if (delta == -1 && !record->focused_button && (!record->focused_row || *record->focused_row == 0)) {
    if (!strip) return false;
    record->tab_focus = true;
    record->focused_row.reset();
    pages_.redraw();
    return true;
  }
  if (delta > 0 && record->tab_focus) return focus_start();
  const std::size_t rows = record->page->list_items().size();
  if (rows == 0) return false;
  const std::int64_t from = record->focused_row ? static_cast<std::int64_t>(*record->focused_row) : 0;
  // The sum is signed so that it can fall below zero before the clamp: row 2 with a delta of -5
  // gives -3 and lands on row 0.
  const auto next = static_cast<std::size_t>(
      std::clamp<std::int64_t>(from + delta, 0, static_cast<std::int64_t>(rows) - 1));
  // Landing on the same row is still a move if a footer button had the focus, because the focus
  // then returns to the list.
  if (record->focused_row == next && !record->focused_button) return false;
  record->focused_row = next;
  record->focused_button.reset();
  record->reveal_pending = true;
  pages_.redraw();
  return true;
}

bool PageInput::open_row_menu(std::size_t row) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr || !record->layout) return false;
  // A row without a rectangle in the layout gives no place for the menu, so the method leaves
  // before it changes the focus.
  const std::optional<render::PixelRect> rect = record->layout->rect_a(row, shown_scroll(*record));
  if (!rect) return false;
  record->focused_row = row;
  // The page gets to prepare the row's menu before item_menu is read; the order matters, as the
  // entries are taken just once.
  record->page->prepare_item_menu(row);
  const std::vector<MenuEntry> entries = record->page->item_menu(row);
  const std::uint64_t serial = record->serial;
  pages_.redraw();
  if (!menu_.open(*rect, menu_entries_for(entries, row, serial))) return false;
  if (PageRecord* again = pages_.find(serial)) {
    again->anchor = AnchorKind::RowMenu;
    again->anchor_id = row;
  }
  return true;
}

// Unlike open_row_menu it places the menu at a point, so it needs no layout and checks the row
// against the list instead. The record's anchor is left as it was.
bool PageInput::open_row_menu_at(std::size_t row, double x, double y) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr || row >= record->page->list_items().size()) return false;
  record->focused_row = row;
  record->page->prepare_item_menu(row);
  const std::vector<MenuEntry> entries = record->page->item_menu(row);
  const std::uint64_t serial = record->serial;
  pages_.redraw();
  const render::PixelRect at{render::trunc_to_u32(x), render::trunc_to_u32(y), 0, 0};
  return menu_.open(at, menu_entries_for(entries, row, serial));
}

bool PageInput::open_context_menu(double x, double y) {
  PageRecord* record = pages_.current_page();
  if (record == nullptr) return false;
  std::vector<MenuEntry> entries;
  const PageList* list = pages_.list_of(record->serial);
  // Back is offered when the page's list holds at least two pages or the page itself has somewhere
  // to go back to.
  if ((list != nullptr && list->size() >= 2) || record->page->can_navigate_back()) {
    entries.push_back(
        {base::text_string(base::TextId::CommandNavigationBack), PageAction::back(), 0});
  }
  for (const FooterButton& button : record->page->buttons()) {
    entries.push_back({button.label, button.action, 0});
  }
  const render::PixelRect at{render::trunc_to_u32(x), render::trunc_to_u32(y), 0, 0};
  return menu_.open(at, menu_entries_for(entries, record->focused_row, record->serial));
}

// True means the focused field accepts pasting, even when there is no clipboard and nothing will
// arrive. The text comes later as an event.
bool PageInput::paste_into_field() {
  PageRecord* record = pages_.current_page();
  if (record == nullptr || !record->focused_field) return false;
  if (record->page->text_field_mut(*record->focused_field) == nullptr) return false;
  AppClipboard* clipboard = clipboard_;
  if (clipboard == nullptr) return true;
  // The callback holds the sender and plain ids, not this object or the record, so it does not
  // depend on the page still being there when the text arrives. Empty text sends no event.
  clipboard->read_text([sender = context_.sender(), page = record->serial,
                        field = *record->focused_field](std::optional<std::string> text) {
    if (text && !text->empty()) {
      push_app_event(sender, AppEvent::PageFieldPaste{page, field, std::move(*text)});
    }
  });
  return true;
}

void PageInput::paste_text(std::uint64_t page, std::optional<std::size_t> field,
                               std::string text) {
  PageRecord* record = pages_.current_page();
  // Only into the page that asked while it is the one shown, and into the field that asked.
  if (record == nullptr || record->serial != page) return;
  // Without a field the text goes to the page as a whole, with its line breaks untouched.
  if (!field) {
    record->page->accept_text(std::move(text));
    pages_.redraw();
    return;
  }
  // If the focus has moved to another field since the paste was asked for, the text is dropped.
  if (record->focused_field != field) return;
  base::TextField* input = record->page->text_field_mut(*field);
  if (input == nullptr) return;
  // A field holds one line: line breaks and tabs of the clipboard text part its words.
  if (base::text_field_insert_text(*input, single_line_text(text))) pages_.redraw();
}

}  // namespace vexa::app
