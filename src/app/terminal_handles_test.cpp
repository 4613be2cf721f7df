// The touch handles of a terminal pane's selection: a finger on one drags that end while the
// other stays, held past the pane's top it scrolls the text in without ever asking for a past
// deadline until a reset ends it, and the handles are drawn while the last pointer was a finger.
#include <gtest/gtest.h>

#include <string>

#include "app/model/pane_selection.h"
#include "app/model/selection_geometry.h"
#include "app/testing/shell_app.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

class TerminalHandlesTest : public testing::ShellApp {
 protected:
  TerminalHandlesTest() : ShellApp(true) {}
  void frame() { app_->handle_window_event(WindowEvent::Paint{}); }
  // Held 400 ms: selects the word under the finger.
  void long_press(PointPx at) {
    finger(PointerKind::LeftButton, false, at);
    time_->advance(base::Duration::from_millis(400));
    app_->tick(time_->monotonic_now());
    finger(PointerKind::LeftButton, true, at);
  }
  PointPx knob(SelectionHandle handle) {
    const terminal::Terminal& terminal = *active().terminal;
    const HandlePlace at = selection_handle_place(terminal.selection().value(), active().pane_layout,
                                                  viewport_top_row(terminal), handle)
                               .value();
    return {at.x, at.knob_y};
  }
  std::size_t handle_vertices() {
    frame();
    return app_->renderer()->find_terminal_view(active().id)->vertices.selection_handles.size();
  }
  std::uint64_t viewport_top() { return active().terminal->scrollbar()->offset; }
};

TEST_F(TerminalHandlesTest, AFingerOnAHandleMovesThatEndOnly) {
  output(0, "alpha bravo charlie\r\n");
  long_press(cell(0, 7));
  ASSERT_EQ(selection_text(), "bravo");
  // Grabbed off its centre, the handle keeps that offset: three cells right end after "ch".
  const PointPx end = knob(SelectionHandle::End);
  const double cell_width = active().pane_layout.cell_width;
  finger(PointerKind::LeftButton, false, {end.x + 3, end.y + 2});
  finger(PointerKind::Moved, false, {end.x + 3 + 3 * cell_width, end.y + 2});
  EXPECT_EQ(selection_text(), "bravo ch");
  // Past the start, the fixed end is where the start was: "b" stays in.
  finger(PointerKind::Moved, false, {end.x + 3 - 8 * cell_width, end.y + 2});
  EXPECT_EQ(selection_text(), "pha b");
  finger(PointerKind::LeftButton, true, {end.x + 3 - 8 * cell_width, end.y + 2});
  ASSERT_FALSE(primary_copied_.empty());
  EXPECT_EQ(primary_copied_.back(), "pha b");
  // Lifted, the finger's next move is a scroll, not a handle drag.
  finger(PointerKind::Moved, false, {end.x + 40, end.y + 2});
  EXPECT_EQ(selection_text(), "pha b");
  EXPECT_EQ(shells_.at(0).typed(), "");
}

TEST_F(TerminalHandlesTest, HeldAboveThePaneItScrollsInUntilAResetEndsIt) {
  std::string lines;
  for (int i = 1; i <= 300; ++i) lines += "line" + std::to_string(i) + "\r\n";
  output(0, lines);
  long_press(cell(2, 1));
  const std::string word = selection_text();
  ASSERT_TRUE(word.starts_with("line")) << word;
  const std::uint64_t bottom = viewport_top();
  const PointPx start = knob(SelectionHandle::Start);
  finger(PointerKind::LeftButton, false, start);
  finger(PointerKind::Moved, false, {start.x, active().pane_layout.y - 60.0});
  for (const int late : {16, 5, 40, 1000, 16}) {
    time_->advance(base::Duration::from_millis(static_cast<std::uint64_t>(late)));
    const base::Instant now = time_->monotonic_now();
    const std::optional<base::Instant> due = app_->tick(now);
    ASSERT_TRUE(due.has_value());
    EXPECT_GT(*due, now) << late << " ms late";
  }
  EXPECT_LT(viewport_top(), bottom);
  EXPECT_TRUE(selection_text().ends_with(word)) << selection_text();
  EXPECT_GT(selection_text().size(), word.size() + 20);
  // Focus loss ends the drag: the text stays where it is.
  app_->handle_window_event(WindowEvent::Focused{false});
  const std::uint64_t stopped = viewport_top();
  time_->advance(base::Duration::from_millis(100));
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(viewport_top(), stopped);
}

TEST_F(TerminalHandlesTest, HandlesAreDrawnForFingersOnly) {
  output(0, "alpha bravo\r\n");
  long_press(cell(0, 7));
  ASSERT_EQ(selection_text(), "bravo");
  EXPECT_GT(handle_vertices(), 0u);
  // The mouse has no use for them; the next finger brings them back.
  const PointPx end = knob(SelectionHandle::End);
  mouse(PointerKind::Moved, false, end.x, end.y);
  EXPECT_EQ(handle_vertices(), 0u);
  finger(PointerKind::Moved, false, end);
  EXPECT_GT(handle_vertices(), 0u);
}

}  // namespace
}  // namespace vexa::app
