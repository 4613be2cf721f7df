/*
 * Checks the counter's text and both flags over a table of statuses, from the first and last match
 * to a selection whose total is 0.
 */
#include "app/terminal_view/search_counter.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

TEST(SearchCounter, CountsFromOneAndSaysWhichWaysLeadOn) {
  struct Case {
    terminal::SearchStatus status;
    SearchCounter counter;
  };
  // Each status is written {total, selected}, with selected counted from 0.
  const Case cases[] = {
      {{10, 2}, {"3/10", true, true}},
      {{10, 0}, {"1/10", true, false}},
      {{10, 9}, {"10/10", false, true}},
      {{1, 0}, {"1/1", false, false}},
      {{0, 4}, {"5/0", false, false}},
      {{7, std::nullopt}, {"0/7", false, false}},
      {{0, std::nullopt}, {"0/0", false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(search_counter(c.status), c.counter) << c.counter.text;
}

}  // namespace
}  // namespace vexa::app
