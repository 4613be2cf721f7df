/*
 * Drives the click, long-press and drag functions on real text fields and checks the selected text
 * after each step. Times are made up from a fixed instant, so no test waits or depends on the
 * clock. Within a test the state is carried from call to call, so the order of the calls matters.
 */
#include "app/input/text_click.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::app {
namespace {

base::Instant at_ms(std::uint64_t ms) { return base::Instant{100, 0} + base::Duration::from_millis(ms); }

// Leaves double_click_time at its default of 500 ms, which the times in the tests are chosen
// around.
TextClick click_on(std::uint64_t target, std::size_t column, std::uint64_t ms) {
  TextClick c;
  c.target = target;
  c.column = column;
  c.now = at_ms(ms);
  return c;
}

std::string selected(const base::TextField& field) {
  return base::text_field_selected_text(field).value_or("");
}

// Clicks on one field within the double-click time cycle caret, word, everything, caret; a
// late click or one on another field starts again at one.
TEST(TextClick, ClicksCountPerFieldWithinTheDoubleClickTime) {
  struct Step {
    std::uint64_t target;
    std::uint64_t ms;
    std::string selection;
  };
  // Column 7 lies in "beta". The click at 450 ms is on another field, so the one at 500 ms starts
  // again although only 100 ms passed since 400. The click at 1100 ms comes 600 ms later, which is
  // too late to count as a second.
  const std::vector<Step> steps = {
      {1, 0, ""},          {1, 100, "beta"},  {1, 200, "alpha beta gamma"},
      {1, 300, ""},        {1, 400, "beta"},  {2, 450, ""},
      {1, 500, ""},        {1, 1100, ""},     {1, 1200, "beta"},
  };
  base::TextField field("alpha beta gamma");
  TextClickState state;
  for (const Step& step : steps) {
    text_field_click(state, field, click_on(step.target, 7, step.ms));
    EXPECT_EQ(selected(field), step.selection) << "at " << step.ms << " ms";
  }
}

TEST(TextClick, ShiftExtendsAndTouchShowsHandlesWithoutADrag) {
  base::TextField field("alpha beta gamma");
  TextClickState state;
  text_field_click(state, field, click_on(1, 2, 0));
  // 1000 ms after the first click, so it counts as a single click; as a second one it would select
  // the word and ignore extend.
  TextClick shift = click_on(1, 8, 1000);
  shift.extend = true;
  text_field_click(state, field, shift);
  EXPECT_EQ(selected(field), "pha be");
  EXPECT_TRUE(state.dragging);
  EXPECT_FALSE(field.handles_visible);

  TextClick touch = click_on(1, 8, 2000);
  touch.touch = true;
  text_field_click(state, field, touch);
  EXPECT_TRUE(field.handles_visible);
  EXPECT_FALSE(state.dragging);
  EXPECT_FALSE(text_field_drag_extend(state, field, 2));
}

// After a double click a drag grows by whole words and keeps the first word when it goes back
// past it; after a single click it follows the column.
TEST(TextClick, DragsExtendByCharactersOrWords) {
  base::TextField field("alpha beta gamma");
  TextClickState state;
  text_field_click(state, field, click_on(1, 7, 0));
  text_field_click(state, field, click_on(1, 7, 100));
  ASSERT_EQ(selected(field), "beta");
  text_field_drag_extend(state, field, 12);
  EXPECT_EQ(selected(field), "beta gamma");
  text_field_drag_extend(state, field, 1);
  EXPECT_EQ(selected(field), "alpha beta");
  // The caret sits at the moving end of the selection, here its start.
  EXPECT_EQ(base::text_field_cursor(field), 0u);

  text_field_click(state, field, click_on(1, 2, 5000));
  text_field_drag_extend(state, field, 4);
  EXPECT_EQ(selected(field), "ph");
}

TEST(TextClick, LongPressSelectsAWordOrAllOfAMaskedField) {
  base::TextField field("alpha beta");
  TextClickState state;
  EXPECT_TRUE(text_field_press_select(state, 1, field, 8, false, at_ms(0)));
  EXPECT_EQ(selected(field), "beta");
  EXPECT_TRUE(field.handles_visible);
  EXPECT_TRUE(state.word_mode);
  base::TextField secret("hunter2 x");
  EXPECT_TRUE(text_field_press_select(state, 2, secret, 1, true, at_ms(0)));
  EXPECT_EQ(selected(secret), "hunter2 x");
}

}  // namespace
}  // namespace vexa::app
