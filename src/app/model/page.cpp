#include "app/model/page.h"

#include <algorithm>
#include <atomic>

#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "app/model/page_record.h"

namespace vexa::app {

AppAction Page::handle_action(const PageAction&, std::optional<std::size_t>) { return {}; }
AppAction Page::navigate_back() { return AppAction::ClosePage{}; }
AppAction Page::open_action() { return {}; }
AppAction Page::close_action() { return {}; }
AppAction Page::resume_action() { return {}; }
AppAction Page::pending_effect() { return {}; }
AppAction Page::on_task_result(std::optional<PageEvent>&) { return {}; }
void Page::on_event(PageEvent) {}

namespace {
std::atomic<std::uint64_t> next_serial{1};
}  // namespace

PageRecord::PageRecord(std::unique_ptr<Page> owned, bool keyboard)
    : serial(next_serial.fetch_add(1, std::memory_order_relaxed)), page(std::move(owned)) {
  if (!page->list_items().empty()) focused_row = 0;
  if (const std::size_t fields = page->form_fields().size(); fields > 0) {
    focused_field = std::min(page->first_focused_field(), fields - 1);
  }
  row_focus_mode = keyboard ? FocusMode::Keyboard : FocusMode::None;
}

namespace {
const std::string& row_name(const ListItem& item) {
  return item.key.empty() ? item.title : item.key;
}
}  // namespace

void page_row_count(PageRecord& record) {
  const std::vector<ListItem> items = record.page->list_items();
  const std::size_t rows = items.size();
  if (!record.focused_row) {
    record.counted_focus.reset();
    // Rows that come after the page opened (a worker brings them) take the focus that a page
    // opening with rows gives its first one, while nothing else has the focus.
    if (rows > 0 && !record.focused_field && !record.focused_button && !record.tab_focus)
      record.focused_row = 0;
    else
      return;
  }
  if (rows == 0) {
    record.focused_row.reset();
    record.counted_focus.reset();
    return;
  }
  std::size_t row = std::min(*record.focused_row, rows - 1);
  // A focus moved since the last count is where the user put it; one left in place follows
  // its item through the reload.
  if (record.counted_focus && record.counted_focus->first == *record.focused_row &&
      (row != *record.focused_row || row_name(items[row]) != record.counted_focus->second)) {
    const auto same = std::ranges::find_if(items, [&](const ListItem& item) {
      return row_name(item) == record.counted_focus->second;
    });
    if (same != items.end()) row = static_cast<std::size_t>(same - items.begin());
  }
  record.focused_row = row;
  record.counted_focus.emplace(row, row_name(items[row]));
}

void take_page_row_focus(PageRecord& record) {
  const std::optional<std::size_t> row = record.page->take_row_focus();
  if (!row || *row >= record.page->list_items().size()) return;
  record.focused_row = row;
  record.focused_button.reset();
  record.tab_focus = false;
  record.reveal_pending = true;
  if (record.row_focus_mode == FocusMode::None) record.row_focus_mode = FocusMode::Navigated;
}

}  // namespace vexa::app
