/*
 * Builds the focus list's rows and works out selection moves with plain functions that keep no
 * state. Session entries can be narrowed by a query, are flattened into rows with dock headers in
 * between, and a move over those rows yields the next selection. Rows compare by kind and value,
 * so a selection made on an earlier list is looked up afresh.
 */
#include "app/pages/focus_list.h"

#include <algorithm>

#include "base/text_match.h"

namespace vexa::app {

std::string trimmed_name(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

std::vector<FocusRow> session_rows(const std::vector<FocusEntry>& entries, bool pinned_view) {
  std::vector<FocusRow> rows;
  if (pinned_view) rows.push_back({FocusRow::Kind::ShowAll, 0});
  for (const FocusEntry& entry : entries) {
    if (entry.dock_name) rows.push_back({FocusRow::Kind::Dock, entry.dock_ordinal});
    rows.push_back({FocusRow::Kind::Session, entry.identity.value});
  }
  return rows;
}

std::vector<FocusRow> command_rows(std::size_t count) {
  std::vector<FocusRow> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) rows.push_back({FocusRow::Kind::Command, i});
  return rows;
}

std::optional<FocusRow> moved_selection(const std::vector<FocusRow>& rows,
                                        const FocusRow& selection, std::int64_t delta) {
  if (rows.empty()) return std::nullopt;
  const auto count = static_cast<std::int64_t>(rows.size());
  const auto found = std::find(rows.begin(), rows.end(), selection);
  if (found == rows.end()) return delta < 1 ? rows.back() : rows.front();
  const std::int64_t at = found - rows.begin();
  std::int64_t next = at + delta;
  if (delta == 1 || delta == -1) {
    // In C++ the result of % takes the sign of the left operand, hence the added count: with 5
    // rows, a step back from row 0 gives -1, then 4.
    next = ((next % count) + count) % count;
  } else {
    next = std::clamp<std::int64_t>(next, 0, count - 1);
  }
  return rows[static_cast<std::size_t>(next)];
}

std::vector<FocusEntry> filter_focus_entries(std::vector<FocusEntry> entries,
                                             std::string_view query) {
  if (query.empty()) return entries;
  std::erase_if(entries, [&](const FocusEntry& entry) {
    return !base::text_match_all_words({std::string_view(entry.title)}, query);
  });
  // A dock's name sits on its first session, which the filter may just have removed, so headers
  // are dropped for the whole filtered list.
  for (FocusEntry& entry : entries) entry.dock_name.reset();
  return entries;
}

}  // namespace vexa::app
