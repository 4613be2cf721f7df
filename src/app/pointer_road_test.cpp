// The pointer road of the App over fake shells: mouse reports and wheel reports to a program
// that tracks the mouse, Shift's bypass, presses that keep their program until the release,
// resets, cursor keys for the wheel on the alternate screen, and the viewport's wheel scroll
// with its coast.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/model/window_state.h"
#include "app/pages/menu_model.h"
#include "app/pages/prompt_dialog.h"
#include "app/testing/shell_app.h"

namespace vexa::app {
namespace {

using base::Duration;

class PointerRoadTest : public testing::ShellApp {
 protected:
  void wheel(float dy, WheelUnit unit = WheelUnit::Steps, float dx = 0) {
    app_->handle_window_event(WindowEvent::Wheel{unit, dx, dy});
  }
  void click(PointerKind kind, PointPx at) {
    mouse(kind, false, at.x, at.y);
    mouse(kind, true, at.x, at.y);
  }
  std::string typed(std::size_t shell = 0) { return shells_.at(shell).typed(); }
  std::uint64_t viewport_top() { return active().terminal->scrollbar()->offset; }
  // Output enough for a scrollback, the viewport at its bottom.
  void fill_scrollback() {
    std::string lines;
    for (int i = 1; i <= 300; ++i) lines += std::to_string(i) + "\r\n";
    output(0, lines);
  }
};

// Buttons, held-button motion and wheel notches reach a program in SGR mode as their reports,
// and the wheel is not scrolled into the viewport.
TEST_F(PointerRoadTest, ATrackingProgramGetsButtonsMotionAndTheWheel) {
  output(0, "\x1b[?1002h\x1b[?1006h");
  typed();
  mouse(PointerKind::LeftButton, false, cell(2, 3).x, cell(2, 3).y);
  EXPECT_EQ(typed(), "\x1b[<0;4;3M");
  mouse(PointerKind::Moved, false, cell(2, 5).x, cell(2, 5).y);
  EXPECT_EQ(typed(), "\x1b[<32;6;3M");
  mouse(PointerKind::LeftButton, true, cell(2, 5).x, cell(2, 5).y);
  EXPECT_EQ(typed(), "\x1b[<0;6;3m");
  mouse(PointerKind::Moved, false, cell(4, 5).x, cell(4, 5).y);
  EXPECT_EQ(typed(), "") << "1002 reports motion only with a button held";

  click(PointerKind::RightButton, cell(1, 1));
  EXPECT_EQ(typed(), "\x1b[<2;2;2M\x1b[<2;2;2m");
  wheel(1);
  wheel(-1);
  EXPECT_EQ(typed(), "\x1b[<64;2;2M\x1b[<65;2;2M");
  EXPECT_FALSE(active().terminal->selection().has_value());
  EXPECT_FALSE(window_->captured);

  output(0, "\x1b[?1003h");
  typed();
  mouse(PointerKind::Moved, false, cell(3, 7).x, cell(3, 7).y);
  EXPECT_EQ(typed(), "\x1b[<35;8;4M") << "1003 reports motion without a button";
}

// Each button reaches the program with xterm's code, in press, release and held motion: the
// middle button is 1 and the right 2 (the host's numbering has them the other way round),
// back and forward are 128 and 129.
TEST_F(PointerRoadTest, EachButtonReportsItsOwnCode) {
  output(0, "\x1b[?1002h\x1b[?1006h");
  typed();
  struct Case {
    PointerKind kind;
    const char* code;
  };
  for (const Case& c : {Case{PointerKind::LeftButton, "0"}, Case{PointerKind::MiddleButton, "1"},
                        Case{PointerKind::RightButton, "2"}, Case{PointerKind::BackButton, "128"},
                        Case{PointerKind::ForwardButton, "129"}}) {
    const std::string code = c.code;
    const std::string moved = std::to_string(std::stoi(code) + 32);
    mouse(c.kind, false, cell(1, 1).x, cell(1, 1).y);
    mouse(PointerKind::Moved, false, cell(1, 2).x, cell(1, 2).y);
    mouse(c.kind, true, cell(1, 2).x, cell(1, 2).y);
    EXPECT_EQ(typed(), "\x1b[<" + code + ";2;2M\x1b[<" + moved + ";3;2M\x1b[<" + code + ";3;2m")
        << code;
  }
}

// A right press opens the context menu unless a program tracking the mouse takes it; with Shift
// held, or with a menu open, it is the menu's again.
TEST_F(PointerRoadTest, ARightPressOpensTheMenuUnlessTheProgramTakesIt) {
  click(PointerKind::RightButton, cell(1, 1));
  EXPECT_TRUE(app_->menu().has_value());
  app_->close_dialog();
  output(0, "\x1b[?1000h\x1b[?1006h");
  typed();
  click(PointerKind::RightButton, cell(1, 1));
  EXPECT_FALSE(app_->menu().has_value());
  EXPECT_EQ(typed(), "\x1b[<2;2;2M\x1b[<2;2;2m");
  modifiers(modifier::shift);
  click(PointerKind::RightButton, cell(1, 1));
  modifiers(0);
  EXPECT_TRUE(app_->menu().has_value());
  click(PointerKind::RightButton, cell(1, 1));
  EXPECT_FALSE(app_->menu().has_value()) << "a right press over an open menu closes it";
  EXPECT_EQ(typed(), "");
}

// With Shift held the program sees nothing: a drag selects and copies, the wheel scrolls the
// viewport.
TEST_F(PointerRoadTest, ShiftBypassesTheProgram) {
  fill_scrollback();
  output(0, "hello world\x1b[?1000h\x1b[?1006h");
  typed();
  modifiers(modifier::shift);
  const std::uint16_t row = static_cast<std::uint16_t>(active().terminal->cursor_position()->second.value);
  const PointPx from = cell(row, 6);
  const PointPx to = cell(row, 10);
  mouse(PointerKind::LeftButton, false, from.x - 3, from.y);
  mouse(PointerKind::Moved, false, to.x, to.y);
  mouse(PointerKind::LeftButton, true, to.x + 3, to.y);
  EXPECT_EQ(copied_, std::vector<std::string>{"world"});
  const std::uint64_t bottom = viewport_top();
  wheel(1);
  EXPECT_LT(viewport_top(), bottom);
  EXPECT_EQ(typed(), "");
  modifiers(0);
}

// A press keeps its program until the release: the release goes to the session that saw the
// press whatever tab is active and whatever mode it turned on since, exactly once; a lost
// release is made up before the next press.
TEST_F(PointerRoadTest, TheReleaseGoesToTheProgramThatSawThePress) {
  output(0, "\x1b[?1000h\x1b[?1006h");
  typed();
  mouse(PointerKind::LeftButton, false, cell(0, 0).x, cell(0, 0).y);
  EXPECT_EQ(typed(), "\x1b[<0;1;1M");
  output(0, "\x1b[?1002h");
  app_->new_tab_command();
  ASSERT_EQ(app_->window_state().focused_leaf().active, 1u);
  mouse(PointerKind::LeftButton, true, cell(0, 2).x, cell(0, 2).y);
  mouse(PointerKind::LeftButton, true, cell(0, 2).x, cell(0, 2).y);
  EXPECT_EQ(typed(0), "\x1b[<0;3;1m");
  EXPECT_EQ(typed(1), "");
  EXPECT_EQ(app_->window_state().focused_leaf().active, 1u) << "the release moves no focus";

  // A press whose release never came is ended before the next press of that button.
  output(1, "\x1b[?1000h\x1b[?1006h");
  mouse(PointerKind::LeftButton, false, cell(0, 0).x, cell(0, 0).y);
  mouse(PointerKind::LeftButton, false, cell(0, 1).x, cell(0, 1).y);
  EXPECT_EQ(typed(1), "\x1b[<0;1;1M\x1b[<0;2;1m\x1b[<0;2;1M");
}

// Losing the focus ends every gesture: the program gets its release, a selection drag lets
// the pointer go without copying, and later moves select nothing.
TEST_F(PointerRoadTest, FocusLossEndsEveryGesture) {
  output(0, "\x1b[?1000h\x1b[?1006h");
  typed();
  mouse(PointerKind::MiddleButton, false, cell(1, 1).x, cell(1, 1).y);
  app_->handle_window_event(WindowEvent::Focused{false});
  EXPECT_EQ(typed(), "\x1b[<1;2;2M\x1b[<1;2;2m");
  app_->handle_window_event(WindowEvent::Focused{true});

  output(0, "\x1b[?1000l hello world");
  mouse(PointerKind::LeftButton, false, cell(0, 1).x - 3, cell(0, 1).y);
  mouse(PointerKind::Moved, false, cell(0, 8).x, cell(0, 8).y);
  ASSERT_TRUE(window_->captured);
  app_->handle_window_event(WindowEvent::Focused{false});
  EXPECT_FALSE(window_->captured);
  mouse(PointerKind::Moved, false, cell(0, 11).x, cell(0, 11).y);
  mouse(PointerKind::LeftButton, true, cell(0, 11).x, cell(0, 11).y);
  EXPECT_TRUE(copied_.empty());
  EXPECT_EQ(selection_text(), "hello wo") << "the selection stays where the reset left it";
}

// Bad input: huge and non-finite wheel deltas and positions neither loop nor send more than
// the pane's rows of reports.
TEST_F(PointerRoadTest, WheelDeltasAreBoundedAndBadNumbersDropped) {
  output(0, "\x1b[?1000h\x1b[?1006h");
  mouse(PointerKind::Moved, false, cell(1, 1).x, cell(1, 1).y);
  typed();
  const auto reports = [](const std::string& bytes) {
    std::size_t n = 0;
    for (std::size_t at = bytes.find("\x1b[<"); at != std::string::npos; at = bytes.find("\x1b[<", at + 1)) ++n;
    return n;
  };
  const std::size_t rows = active().pane_layout.rows;
  wheel(1e9f, WheelUnit::Pixels);
  EXPECT_EQ(reports(typed()), rows);
  wheel(-1e30f);
  EXPECT_EQ(reports(typed()), rows);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  wheel(nan);
  wheel(std::numeric_limits<float>::infinity());
  mouse(PointerKind::LeftButton, false, std::nan(""), 10);
  mouse(PointerKind::LeftButton, false, 1e30, -1e30);
  EXPECT_EQ(typed(), "");
}

// On the alternate screen with 1007 and no tracking, notches are cursor keys (1007 starts off);
// pixel deltas add up to whole lines within one sequence.
TEST_F(PointerRoadTest, AlternateScrollSendsCursorKeys) {
  output(0, "\x1b[?1049h");
  typed();
  wheel(-1);
  EXPECT_EQ(typed(), "") << "1007 starts off";
  output(0, "\x1b[?1007h");
  wheel(-3);
  EXPECT_EQ(typed(), "\x1b[B\x1b[B\x1b[B");
  wheel(10, WheelUnit::Pixels);
  EXPECT_EQ(typed(), "");
  wheel(10, WheelUnit::Pixels);
  EXPECT_EQ(typed(), "\x1b[A") << "20 px of 16 px rows make a line";
  time_->advance(Duration::from_millis(300));
  wheel(10, WheelUnit::Pixels);
  wheel(5, WheelUnit::Pixels);
  EXPECT_EQ(typed(), "") << "a new sequence starts with no fraction";
}

// At a prompt the wheel scrolls the viewport at once, the coast carries it on in ticks whose
// deadlines never lie in the past, and the coast stops.
TEST_F(PointerRoadTest, TheWheelScrollsTheViewportWithACoast) {
  fill_scrollback();
  const std::uint64_t bottom = viewport_top();
  wheel(1);
  const std::uint64_t after_notch = viewport_top();
  EXPECT_EQ(bottom - after_notch, 4u) << "one notch is about 4.6 lines";
  EXPECT_EQ(typed(), "");
  // Ticks every frame for two seconds.
  for (int frame = 0; frame < 125; ++frame) {
    time_->advance(Duration::from_millis(16));
    const base::Instant now = time_->monotonic_now();
    const std::optional<base::Instant> due = app_->tick(now);
    if (due) {
      ASSERT_GT(*due, now);
    }
  }
  EXPECT_LT(viewport_top(), after_notch) << "the coast moved on";
  const std::uint64_t stopped = viewport_top();
  time_->advance(Duration::from_millis(500));
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(viewport_top(), stopped);
}

// The autoscroll of a drag held past the pane's edge never asks for a past deadline.
TEST_F(PointerRoadTest, AutoscrollDeadlinesAreNeverPast) {
  fill_scrollback();
  mouse(PointerKind::LeftButton, false, cell(3, 2).x, cell(3, 2).y);
  mouse(PointerKind::Moved, false, cell(3, 2).x, active().pane_layout.y - 10.0);
  for (const int late : {0, 5, 40, 1000}) {
    time_->advance(Duration::from_millis(static_cast<std::uint64_t>(late)));
    const base::Instant now = time_->monotonic_now();
    const auto due = app_->tick(now);
    ASSERT_TRUE(due.has_value());
    EXPECT_GT(*due, now) << late << " ms late";
  }
}

// Alt+click on the prompt's line moves the shell's cursor there by cursor keys, a wide
// character counting as one step; off the prompt or off the cursor's row nothing is sent.
TEST_F(PointerRoadTest, AltClickMovesThePromptCursor) {
  // "$ ab", two wide characters and "cd": the cursor at column 10.
  output(0, "\x1b]133;A\x07$ \x1b]133;B\x07" "ab\u65e5\u672c" "cd");
  typed();
  modifiers(modifier::alt);
  struct Case {
    std::uint16_t row, column;
    const char* keys;
  };
  for (const Case& c : {Case{0, 2, "\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D"},
                        Case{0, 5, "\x1b[D\x1b[D\x1b[D\x1b[D"},  // the right half of a wide one
                        Case{0, 9, "\x1b[D"}, Case{0, 10, ""}, Case{1, 3, ""}}) {
    click(PointerKind::LeftButton, cell(c.row, c.column));
    EXPECT_EQ(typed(), c.keys) << c.row << "," << c.column;
  }
  output(0, "\r\n\x1b]133;C\x07output");
  click(PointerKind::LeftButton, cell(1, 1));
  EXPECT_EQ(typed(), "") << "not at a prompt";
  modifiers(0);
}

// A press in the pane's spacing takes the nearest cell: a triple click at the left edge or
// above the first row selects that line, and a drag from the edge selects from the line's
// start.
TEST_F(PointerRoadTest, APressInThePaddingTakesTheNearestCell) {
  output(0, "first line\r\nsecond line");
  const render::GridLayout pane = active().pane_layout;
  ASSERT_GE(pane.pad_left, 2u);
  ASSERT_GE(pane.pad_top, 2u);
  const double left_edge = pane.x + pane.pad_left / 2.0;
  const double top_edge = pane.y + pane.pad_top / 2.0;
  for (const PointPx at : {PointPx{left_edge, cell(0, 0).y}, PointPx{cell(0, 4).x, top_edge}}) {
    time_->advance(Duration::from_millis(2000));  // not a repeat of the last clicks
    for (int i = 0; i < 3; ++i) click(PointerKind::LeftButton, at);
    EXPECT_EQ(selection_text(), "first line") << at.x << "," << at.y;
  }
  time_->advance(Duration::from_millis(2000));
  mouse(PointerKind::LeftButton, false, left_edge, cell(1, 0).y);
  mouse(PointerKind::Moved, false, cell(1, 5).x, cell(1, 5).y);
  mouse(PointerKind::LeftButton, true, cell(1, 5).x, cell(1, 5).y);
  EXPECT_EQ(selection_text(), "second");
}

// The scrollbar: the thumb drags the viewport to the top; a press on the track above the thumb
// pages up, again every 45 ms while held, and the release ends the paging.
TEST_F(PointerRoadTest, TheScrollbarThumbDragsAndItsTrackPages) {
  fill_scrollback();
  const render::GridLayout& pane = active().pane_layout;
  const double bar_x = pane.x + pane.width - 4.0;
  const double bottom_y = pane.y + pane.height - 2.0;
  const std::uint64_t bottom = viewport_top();
  mouse(PointerKind::LeftButton, false, bar_x, bottom_y);
  mouse(PointerKind::Moved, false, bar_x, pane.y + pane.height / 2.0);
  EXPECT_LT(viewport_top(), bottom);
  EXPECT_GT(viewport_top(), 0u);
  mouse(PointerKind::Moved, false, bar_x + 200, pane.y - 100.0);
  EXPECT_EQ(viewport_top(), 0u) << "line 1 shows";
  mouse(PointerKind::LeftButton, true, bar_x, pane.y);
  EXPECT_FALSE(active().terminal->selection().has_value());
  EXPECT_EQ(typed(), "");

  active().terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
  const std::uint64_t page = active().terminal->scrollbar()->visible;
  mouse(PointerKind::LeftButton, false, bar_x, pane.y + 2.0);
  EXPECT_EQ(viewport_top(), bottom - page);
  time_->advance(Duration::from_millis(44));
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(viewport_top(), bottom - page) << "not yet";
  time_->advance(Duration::from_millis(1));
  const auto due = app_->tick(time_->monotonic_now());
  EXPECT_EQ(viewport_top(), bottom - 2 * page);
  ASSERT_TRUE(due.has_value());
  mouse(PointerKind::LeftButton, true, bar_x, pane.y + 2.0);
  time_->advance(Duration::from_millis(100));
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(viewport_top(), bottom - 2 * page);
}

// A focus loss lets the scrollbar go: neither a held thumb nor a held track moves the
// viewport afterwards.
TEST_F(PointerRoadTest, FocusLossLetsTheScrollbarGo) {
  fill_scrollback();
  const render::GridLayout& pane = active().pane_layout;
  const double bar_x = pane.x + pane.width - 4.0;
  const std::uint64_t bottom = viewport_top();
  mouse(PointerKind::LeftButton, false, bar_x, pane.y + pane.height - 2.0);
  mouse(PointerKind::Moved, false, bar_x, pane.y + pane.height / 2.0);
  const std::uint64_t held = viewport_top();
  ASSERT_LT(held, bottom);
  app_->handle_window_event(WindowEvent::Focused{false});
  app_->handle_window_event(WindowEvent::Focused{true});
  mouse(PointerKind::Moved, false, bar_x, pane.y - 100.0);
  EXPECT_EQ(viewport_top(), held) << "the thumb no longer follows";

  active().terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
  const std::uint64_t page = active().terminal->scrollbar()->visible;
  mouse(PointerKind::LeftButton, false, bar_x, pane.y + 2.0);
  ASSERT_EQ(viewport_top(), bottom - page);
  app_->handle_window_event(WindowEvent::Focused{false});
  time_->advance(Duration::from_millis(100));
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(viewport_top(), bottom - page) << "the track no longer pages";
}

TEST_F(PointerRoadTest, ACloseRequestAsksBeforeItEndsTheLoop) {
  EXPECT_FALSE(app_->handle_window_event(WindowEvent::CloseRequested{}));
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_EQ(app_->prompt()->title, "Quit vexa?");
}

}  // namespace
}  // namespace vexa::app
