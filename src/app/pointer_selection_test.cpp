// The selection drag on its own: a window state with terminal sessions and a fake window.
#include "app/terminal_view/pointer_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "app/fakes/fake_window_handle.h"
#include "app/testing/terminal_sessions.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

using base::Duration;
using base::Instant;
using testing::cell_centre;
using testing::feed;
using testing::screen_point;
using testing::terminal_session;

class PointerSelectionTest : public ::testing::Test {
 protected:
  Session& active() { return state_.active_session_mut(); }
  void at(double x, double y) {
    state_.last_cursor_x = x;
    state_.last_cursor_y = y;
  }
  // A press in the left half of a cell, where a drag to the right takes the cell in.
  PointerPress press(std::uint16_t row, std::uint16_t column) {
    auto [x, y] = cell_centre(active(), row, column);
    x -= 3;
    at(x, y);
    return pointer_.press(state_, {row, column}, x, y, clock_, window_);
  }
  bool move_to(std::uint16_t row, std::uint16_t column) {
    const auto [x, y] = cell_centre(active(), row, column);
    at(x, y);
    return pointer_.move(state_, now_);
  }
  PointerRelease release() { return pointer_.release(state_, window_); }
  std::string selected() { return active().terminal->selection_text().value_or("<none>"); }

  WindowState state_ = testing::window_with(terminal_session(1));
  FakeWindowHandle window_;
  PointerSelection pointer_;
  Duration clock_ = Duration::from_millis(5000);  // the clock's time since its start
  Instant now_{100, 0};
};

// A drag selects the cells it passed, holds the pointer while it lasts and asks for a copy.
TEST_F(PointerSelectionTest, ADragSelectsHoldsThePointerAndIsCopied) {
  feed(active(), "hello world");
  const PointerPress down = press(0, 6);
  EXPECT_TRUE(down.started);
  EXPECT_TRUE(window_.captured);
  EXPECT_TRUE(pointer_.dragging());
  EXPECT_TRUE(move_to(0, 10));
  EXPECT_EQ(selected(), "world");
  EXPECT_FALSE(move_to(0, 10)) << "the same cell changes nothing";

  const PointerRelease up = release();
  EXPECT_TRUE(up.copy);
  EXPECT_FALSE(window_.captured);
  EXPECT_FALSE(pointer_.dragging());
  EXPECT_EQ(selected(), "world");
}

// A plain click clears the selection without a copy; a double click selects the word at the
// press, and its release copies it.
TEST_F(PointerSelectionTest, AClickClearsAndADoubleClickSelectsAWord) {
  feed(active(), "hello world");
  ASSERT_TRUE(
      active().terminal->set_selection(screen_point(0, 0), screen_point(0, 3)).has_value());
  const PointerPress down = press(0, 2);
  EXPECT_TRUE(down.changed) << "the press clears what was selected";
  const PointerRelease click = release();
  EXPECT_FALSE(click.copy);
  EXPECT_FALSE(active().terminal->selection().has_value());

  clock_ = clock_ + Duration::from_millis(100);
  const PointerPress second = press(0, 2);
  EXPECT_TRUE(second.changed);
  EXPECT_EQ(selected(), "hello");
  EXPECT_TRUE(release().copy);
  EXPECT_EQ(selected(), "hello");
}

// While the program tracks the mouse the pointer is its: no drag starts and nothing is held.
TEST_F(PointerSelectionTest, NothingWhileTheProgramTracksTheMouse) {
  feed(active(), "hello world\x1b[?1000h");
  EXPECT_FALSE(press(0, 6).started);
  EXPECT_FALSE(window_.captured);
  EXPECT_FALSE(move_to(0, 10));
  const PointerRelease up = release();
  EXPECT_FALSE(up.copy || up.changed);
  EXPECT_FALSE(active().terminal->selection().has_value());
}

// A drag belongs to the session it started in: once another tab is active, moves and the
// release leave both alone, but the pointer is still let go.
TEST_F(PointerSelectionTest, ADragStaysWithItsSession) {
  feed(active(), "hello world");
  press(0, 0);
  state_.focused_leaf_mut().sessions.push_back(terminal_session(2));
  state_.focused_leaf_mut().active = 1;
  feed(active(), "other text");
  EXPECT_FALSE(move_to(0, 4));
  const PointerRelease up = release();
  EXPECT_FALSE(up.copy || up.changed);
  EXPECT_FALSE(window_.captured);
  EXPECT_FALSE(active().terminal->selection().has_value());
}

// Held above the pane, the drag scrolls one row in per step from the first move on, and the
// release ends the steps.
TEST_F(PointerSelectionTest, HeldPastTheTopTheDragScrollsARowPerStep) {
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "line\r\n";
  feed(active(), lines);
  const std::uint64_t bottom = active().terminal->scrollbar()->offset;
  press(2, 1);
  at(cell_centre(active(), 0, 1).first, -10.0);
  pointer_.move(state_, now_);
  ASSERT_EQ(pointer_.autoscroll_deadline(), now_ + PointerSelection::kAutoscrollStep);

  active().dirty = 0;
  EXPECT_FALSE(pointer_.autoscroll(state_, now_ + Duration::from_millis(10))) << "too early";
  const Instant step = now_ + PointerSelection::kAutoscrollStep;
  EXPECT_TRUE(pointer_.autoscroll(state_, step));
  EXPECT_EQ(active().terminal->scrollbar()->offset, bottom - 1);
  EXPECT_EQ(active().dirty & (dirty::content | dirty::scrollbar | dirty::selection),
            dirty::content | dirty::scrollbar | dirty::selection);
  EXPECT_EQ(pointer_.autoscroll_deadline(), step + PointerSelection::kAutoscrollStep);
  ASSERT_TRUE(active().terminal->selection().has_value());
  EXPECT_EQ(active().terminal->selection()->start.row.value, bottom - 1);

  release();
  EXPECT_EQ(pointer_.autoscroll_deadline(), std::nullopt);
  EXPECT_FALSE(pointer_.autoscroll(state_, step + Duration::from_millis(100)));
  EXPECT_EQ(active().terminal->scrollbar()->offset, bottom - 1);
}

}  // namespace
}  // namespace vexa::app
