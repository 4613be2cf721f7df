// Tests for the selection gesture: dragging by characters, click counting into words and
// lines, and autoscroll past the grid.
#include "vt/selection_gesture.h"

#include <gtest/gtest.h>

#include "vt/testing/test_terminal.h"

namespace vexa::vt {
namespace {

using namespace std::chrono_literals;
using testing::point;
using testing::TestTerminal;

// 10 columns of 8 pixels with 4 pixels of left padding, 4 rows of 16.
const GestureGeometry geo{ColCount(10), 8, 4, 4 * 16};

float x_of(std::uint16_t col, float frac = 0.25f) { return 4 + (col + frac) * 8; }

TEST(SelectionGesture, DragSelectsByCharactersSplitAtTheMiddle) {
  TestTerminal t(10, 4);
  t.feed("hello world");
  SelectionGesture g;
  auto p = g.press(t.term, point(0, 1), x_of(1), 8, 8, 500ms, 1s);
  EXPECT_FALSE(p.by_click_count);
  EXPECT_FALSE(p.selection);
  // Within the same half cell: nothing yet.
  auto d0 = g.drag(t.term, point(0, 1), x_of(1, 0.4f), 8, geo);
  EXPECT_FALSE(d0.selection);
  EXPECT_FALSE(d0.changed);
  // Past the middle of cell 3: cells 1 to 3.
  auto d1 = g.drag(t.term, point(0, 3), x_of(3, 0.6f), 8, geo);
  EXPECT_TRUE(d1.changed);
  EXPECT_EQ(d1.selection, (SelectionRange{point(0, 1), point(0, 3)}));
  auto d2 = g.drag(t.term, point(0, 3), x_of(3, 0.7f), 8, geo);
  EXPECT_FALSE(d2.changed);
  // Backwards past the press: from the pointer's cell to the press's.
  auto d3 = g.drag(t.term, point(0, 0), x_of(0, 0.1f), 8, geo);
  EXPECT_EQ(d3.selection, (SelectionRange{point(0, 0), point(0, 0)}));
  // Onto the next row.
  auto d4 = g.drag(t.term, point(1, 2), x_of(2, 0.1f), 24, geo);
  EXPECT_EQ(d4.selection, (SelectionRange{point(0, 1), point(1, 1)}));
  auto r = g.release(point(1, 2));
  EXPECT_TRUE(r.dragged);
  EXPECT_EQ(r.selection, (SelectionRange{point(0, 1), point(1, 1)}));
}

TEST(SelectionGesture, ClickCounting) {
  TestTerminal t(10, 4);
  t.feed("one two\r\nthree");
  SelectionGesture g;
  auto press = [&](TextPoint p, float x, std::chrono::nanoseconds at) {
    auto r = g.press(t.term, p, x, 8, 8, 500ms, at);
    g.release(p);
    return r;
  };
  EXPECT_FALSE(press(point(0, 5), x_of(5), 1000ms).by_click_count);
  auto two = press(point(0, 5), x_of(5), 1400ms);
  EXPECT_TRUE(two.by_click_count);
  EXPECT_EQ(two.selection, (SelectionRange{point(0, 4), point(0, 6)}));
  auto three = press(point(0, 5), x_of(5), 1800ms);
  EXPECT_EQ(three.selection, (SelectionRange{point(0, 0), point(0, 9)}));
  // A fourth click starts again.
  EXPECT_FALSE(press(point(0, 5), x_of(5), 2200ms).by_click_count);
  // Too late, or too far, is a first click.
  EXPECT_FALSE(press(point(0, 5), x_of(5), 2701ms).by_click_count);
  press(point(0, 5), x_of(5), 3000ms);
  EXPECT_FALSE(press(point(0, 7), x_of(7) + 2, 3100ms).by_click_count);
  // Exactly at the interval still counts.
  EXPECT_TRUE(press(point(0, 7), x_of(7) + 2, 3600ms).by_click_count);
  // A reset forgets the count.
  g.reset();
  EXPECT_FALSE(press(point(0, 7), x_of(7) + 2, 3700ms).by_click_count);
}

TEST(SelectionGesture, DoubleClickDragExtendsByWords) {
  TestTerminal t(20, 4);
  t.feed("alpha beta gamma");
  SelectionGesture g;
  g.press(t.term, point(0, 1), x_of(1), 8, 8, 500ms, 0ms);
  g.release(point(0, 1));
  auto two = g.press(t.term, point(0, 1), x_of(1), 8, 8, 500ms, 100ms);
  EXPECT_EQ(two.selection, (SelectionRange{point(0, 0), point(0, 4)}));
  auto d = g.drag(t.term, point(0, 12), x_of(12), 8, geo);
  EXPECT_EQ(d.selection, (SelectionRange{point(0, 0), point(0, 15)}));
  EXPECT_TRUE(g.release(point(0, 12)).dragged);
}

TEST(SelectionGesture, AutoscrollPastTheGrid) {
  TestTerminal t(10, 4);
  for (int i = 0; i < 10; ++i) t.feed("line " + std::to_string(i) + "\r\n");
  Terminal& term = t.term;
  const std::uint32_t top = term.viewport_top().value;  // 7: rows 7-10 show
  SelectionGesture g;
  g.press(term, point(top + 2, 2), x_of(2), 40, 8, 500ms, 0ms);
  auto d = g.drag(term, point(top, 0), x_of(0, 0.1f), -5, geo);
  EXPECT_EQ(d.autoscroll, SelectionGesture::Autoscroll::up);
  auto tick = g.autoscroll_tick(term, point(top, 0), x_of(0, 0.1f), -5, geo);
  EXPECT_EQ(term.viewport_top(), Row(top - 1));
  EXPECT_EQ(tick.autoscroll, SelectionGesture::Autoscroll::up);
  EXPECT_EQ(tick.selection->start.row, Row(top - 1));
  EXPECT_EQ(tick.selection->end, point(top + 2, 1));
  auto below = g.drag(term, point(top + 2, 5), x_of(5), 64, geo);
  EXPECT_EQ(below.autoscroll, SelectionGesture::Autoscroll::down);
  auto inside = g.drag(term, point(top + 2, 5), x_of(5), 63, geo);
  EXPECT_EQ(inside.autoscroll, SelectionGesture::Autoscroll::none);
}

}  // namespace
}  // namespace vexa::vt
