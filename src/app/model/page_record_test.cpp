/*
 * Checks that page_row_count keeps the focus on its item through a reload and accepts a focus
 * moved between counts. The tests put a RowsPage in a PageRecord, replace the vector the page
 * reads and count again, since a count compares the rows with what the previous one remembered.
 */
#include "app/model/page_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexa::app {
namespace {

// A list page whose rows the test replaces, as a reload would.
class RowsPage final : public Page {
 public:
  explicit RowsPage(std::vector<ListItem>& rows) : rows_(rows) {}
  std::string title() const override { return "rows"; }
  std::vector<ListItem> list_items() const override { return rows_; }

 private:
  // A reference, so rows assigned by a test show at the next list_items call; the vector must
  // outlive the page.
  std::vector<ListItem>& rows_;
};

std::vector<ListItem> named(std::vector<std::string> titles) {
  std::vector<ListItem> items;
  for (std::string& title : titles) {
    ListItem item;
    item.title = std::move(title);
    items.push_back(std::move(item));
  }
  return items;
}

ListItem keyed(std::string title, std::string key) {
  ListItem item;
  item.title = std::move(title);
  item.key = std::move(key);
  return item;
}

TEST(PageRowCount, FocusStaysOnTheSameRowWhenRowsComeAndGoAroundIt) {
  struct Case {
    const char* name;
    std::vector<ListItem> before;
    std::size_t focused;
    std::vector<ListItem> after;
    std::optional<std::size_t> expected;
  };
  // In the first case row 1 is remembered as c; after the reload row 1 is b, so the search finds c
  // at 2.
  const std::vector<Case> cases = {
      {"a row added above", named({"b", "c", "d"}), 1, named({"a", "b", "c", "d"}), 2},
      {"a row removed above", named({"a", "b", "c"}), 2, named({"b", "c"}), 1},
      {"rows reordered", named({"a", "b", "c"}), 0, named({"c", "b", "a"}), 2},
      {"the row gone: the same place", named({"a", "b", "c"}), 1, named({"a", "c"}), 1},
      {"the last row gone: the new last", named({"a", "b", "c"}), 2, named({"a", "b"}), 1},
      {"every row gone", named({"a", "b"}), 1, {}, std::nullopt},
      {"a row's key, not its title", {keyed("x", "1"), keyed("x", "2")}, 1,
       {keyed("x", "0"), keyed("x", "1"), keyed("y", "2")}, 2},
      {"a renamed row keeps its key", {keyed("a", "1"), keyed("b", "2")}, 1,
       {keyed("a", "1"), keyed("new", "3"), keyed("b2", "2")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ListItem> rows = c.before;
    PageRecord record(std::make_unique<RowsPage>(rows), false);
    page_row_count(record);
    record.focused_row = c.focused;
    // Remembers the item at the new focus. Without it the remembered row would still be 0, and a
    // focus elsewhere would only be clamped after the reload.
    page_row_count(record);  // drawn with the focus there
    rows = c.after;
    page_row_count(record);
    EXPECT_EQ(record.focused_row, c.expected);
  }
}

TEST(PageRowCount, AMoveOfTheFocusIsNotUndoneByTheNextCount) {
  std::vector<ListItem> rows = named({"a", "b", "c"});
  PageRecord record(std::make_unique<RowsPage>(rows), false);
  page_row_count(record);
  record.focused_row = 2;  // the keyboard moved it since the last count
  page_row_count(record);
  EXPECT_EQ(record.focused_row, 2u);
  // The count above remembered row 2 as c, so the focus follows c to row 0.
  rows = named({"c", "a", "b"});
  page_row_count(record);
  EXPECT_EQ(record.focused_row, 0u);
}

}  // namespace
}  // namespace vexa::app
