// The focus rules of a page that need only its record: the sections of a form (shown one at a
// time as tabs when the page has no tabs of its own), the tab strip's labels, the fields shown,
// the footer buttons' access keys and the Tab order (tab strip, fields, buttons).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/input/access_keys.h"
#include "app/model/page_record.h"

namespace vexa::app {

struct FieldSection {
  std::size_t first = 0;
  std::size_t end = 0;
  std::string title;
};

// The groups of consecutive fields under each heading, when the first field carries one and
// there are two or more; a field without a heading joins the group before it.
[[nodiscard]] std::vector<FieldSection> page_field_sections(const std::vector<FormField>& fields);
// The strip's labels: the page's tabs, else its form's section titles.
[[nodiscard]] std::vector<std::string> page_tab_labels(const Page& page);
// The selected tab: the page's own, else the record's section.
[[nodiscard]] std::size_t page_selected_tab(const PageRecord& record);
// The fields shown, [first, end): the selected section's, else all.
struct FieldRange {
  std::size_t first = 0;
  std::size_t end = 0;
};
[[nodiscard]] FieldRange page_visible_fields(const PageRecord& record,
                                             const std::vector<FormField>& fields);
// The footer buttons' access keys; buttons with empty labels get none.
[[nodiscard]] std::vector<AccessKey> footer_button_access_keys(
    const std::vector<FooterButton>& buttons);

// Characters typed within this long of each other find a row together.
inline constexpr base::Duration kTypedRowPause = base::Duration::from_millis(1000);

// A character typed on a page that finds rows by typing: joins what was typed before unless
// kTypedRowPause has passed, and focuses the first row that starts with the text. False, and
// the focus left, when no row does.
bool page_type_to_row(PageRecord& record, char32_t typed, base::Instant now);

// Tab order: one step forward or back among the tab strip, the fields shown and (while they
// take input) the footer buttons, wrapping; clears the editing mark. False without targets.
bool page_cycle_focus(PageRecord& record, bool forward);

}  // namespace vexa::app
