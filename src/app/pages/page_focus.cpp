/*
 * Works out which fields, tabs and keys a page offers and moves the focus among them, using
 * nothing but the record passed in. Sections are computed afresh from the form's fields on each
 * call and never stored; the record keeps just the index of the selected one. The tab labels, the
 * visible range and the Tab order all build on that same split, so they agree on whether a strip
 * exists. Functions that change the record leave redrawing to the caller.
 */
#include "app/pages/page_focus.h"

#include <algorithm>

#include "unicode/utf8.h"

namespace vexa::app {

std::vector<FieldSection> page_field_sections(const std::vector<FormField>& fields) {
  std::vector<FieldSection> sections;
  if (fields.empty() || !fields.front().section) return sections;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].section) {
      // A section ends where the next heading stands, and the last one keeps the end of the list:
      // headings at 0 and 3 among 5 fields give [0, 3) and [3, 5).
      if (!sections.empty()) sections.back().end = i;
      sections.push_back({i, fields.size(), *fields[i].section});
    }
  }
  if (sections.size() < 2) sections.clear();
  return sections;
}

std::vector<std::string> page_tab_labels(const Page& page) {
  std::vector<std::string> tabs = page.tabs();
  if (!tabs.empty()) return tabs;
  for (FieldSection& section : page_field_sections(page.form_fields())) {
    tabs.push_back(std::move(section.title));
  }
  return tabs;
}

std::size_t page_selected_tab(const PageRecord& record) {
  return record.page->tabs().empty() ? record.selected_section : record.page->selected_tab();
}

FieldRange page_visible_fields(const PageRecord& record, const std::vector<FormField>& fields) {
  if (!record.page->tabs().empty()) return {0, fields.size()};
  const std::vector<FieldSection> sections = page_field_sections(fields);
  if (sections.empty()) return {0, fields.size()};
  // The stored index can exceed a form that now has fewer sections, so it is clamped: 4 with 2
  // sections shows section 1.
  const FieldSection& s = sections[std::min(record.selected_section, sections.size() - 1)];
  return {s.first, s.end};
}

std::vector<AccessKey> footer_button_access_keys(const std::vector<FooterButton>& buttons) {
  std::vector<std::optional<std::string_view>> labels;
  labels.reserve(buttons.size());
  for (const FooterButton& b : buttons) {
    // An unlabelled button still takes a place, so that position i in the labels remains button i.
    labels.push_back(b.label.empty() ? std::nullopt : std::optional<std::string_view>(b.label));
  }
  return assign_access_keys(labels);
}

bool page_type_to_row(PageRecord& record, char32_t typed, base::Instant now) {
  // The pause counts from the last character, matched or not. After "a", a "b" 400 ms later looks
  // for "ab", but one 1400 ms later looks for "b" alone.
  if (record.typed_at + kTypedRowPause < now) record.typed.clear();
  record.typed_at = now;
  unicode::append_utf8(record.typed, typed);
  const std::optional<std::size_t> row = record.page->typed_row(record.typed);
  if (!row) return false;
  record.focused_row = row;
  record.focused_button.reset();
  record.reveal_pending = true;
  return true;
}

bool page_cycle_focus(PageRecord& record, bool forward) {
  const Page& page = *record.page;
  const std::vector<FormField> fields = page.form_fields();
  const FieldRange shown = page_visible_fields(record, fields);
  const bool strip = !page_tab_labels(page).empty();
  const bool buttons_take_input = page.buttons_enabled();
  const std::size_t buttons = buttons_take_input ? page.buttons().size() : 0;
  if (!buttons_take_input) record.focused_button.reset();
  const std::size_t field_count = shown.end - shown.first;
  const std::size_t targets = (strip ? 1 : 0) + field_count + buttons;
  if (targets == 0) return false;
  const std::size_t strip_at = 0;
  const std::size_t fields_at = strip ? 1 : 0;
  // All targets share one row of numbers. With a strip, 3 fields and 2 buttons, the strip is 0,
  // the fields are 1 to 3 and the buttons 4 and 5.
  const std::size_t buttons_at = fields_at + field_count;
  // With nothing focused the start is the last target, so a step forward lands on the first.
  std::size_t at = targets - 1;
  if (record.tab_focus && strip) {
    at = strip_at;
  } else if (record.focused_button && *record.focused_button < buttons) {
    at = buttons_at + *record.focused_button;
  } else if (record.focused_field) {
    const std::size_t f = *record.focused_field;
    at = f >= shown.first && f < shown.end ? fields_at + (f - shown.first) : 0;
  }
  // Adding targets before subtracting keeps the unsigned value from wrapping below zero: from 0 of
  // 6, a step back gives (0 + 6 - 1) % 6 = 5.
  const std::size_t next = forward ? (at + 1) % targets : (at + targets - 1) % targets;
  record.tab_focus = strip && next == strip_at;
  record.focused_field.reset();
  record.focused_button.reset();
  if (next >= fields_at && next < buttons_at) record.focused_field = shown.first + (next - fields_at);
  if (next >= buttons_at) record.focused_button = next - buttons_at;
  record.edit_state.reset();
  return true;
}

}  // namespace vexa::app
