// The find bar over fake shells and the recording renderer: typing a query selects the match
// nearest the screen and scrolls it into view, Enter steps, a pasted text is one line, Escape
// wipes the query and the engine's search, and the bar is drawn with its count while open.
#include "app/terminal_view/find_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app_core.h"
#include "app/model/testing/key_events.h"
#include "app/testing/shell_app.h"
#include "render/chrome_cells.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;

constexpr std::uint32_t kCtrlShift = modifier::ctrl | modifier::shift;
const KeyEvent kCtrlShiftF = char_key("F", KeyCode::KeyF);
const KeyEvent kEnter = named_key(NamedKey::Enter, KeyCode::Enter);
const KeyEvent kEscape = named_key(NamedKey::Escape, KeyCode::Escape);

// Ends lines with \r\n, as raw terminal output needs the carriage return to start the next line at
// column 0. Both ends are included: 1 to 3 gives three lines.
std::string numbered_lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += std::to_string(i) + "\r\n";
  return text;
}

// Keys go through the App just as typed ones do; bar contents are read back from the renderer's
// overlay layer, which is filled only when frame() runs.
class FindBarTest : public testing::ShellApp {
 protected:
  FindBarTest() : ShellApp(true) {}
  void type(std::string_view text) {
    for (char c : text) press(char_key(std::string(1, c)));
  }
  void frame() { app_->render(); }
  const std::vector<render::OverlaySlot>& bars() {
    return app_->renderer()->overlay_layer(kFindBarLayer);
  }
  std::string bar_text() {
    if (bars().empty() || !bars()[0].content()) return "<none>";
    return render::row_text_from(bars()[0].content()->text_rows.at(0), 0);
  }
  std::uint64_t viewport_top() { return active().terminal->scrollbar()->offset; }
};

TEST_F(FindBarTest, TypingSelectsTheMatchAndScrollsItIntoView) {
  output(0, numbered_lines(1, 300) + "needle\r\n" + numbered_lines(301, 600));
  // Taken before the search, as the view then sits at the end of the output.
  const std::uint64_t bottom = viewport_top();
  chord(kCtrlShift, kCtrlShiftF);
  ASSERT_TRUE(active().search_open);
  type("needle");
  const auto status = active().terminal->search_status();
  ASSERT_TRUE(status.has_value());
  // The engine counts selections from 0, while the bar shows them from 1: selected 0 of total 1
  // reads "1/1".
  EXPECT_EQ(status->total, 1u);
  EXPECT_EQ(status->selected, 0u);
  const auto selected = active().terminal->search_selected_match();
  ASSERT_TRUE(selected && *selected);
  const std::uint64_t row = (*selected)->first.value;
  EXPECT_LT(viewport_top(), bottom) << "scrolled up to the match";
  // Together with the next check: the match's row lies within the rows on screen, from the top row
  // up to but not including top plus row count.
  EXPECT_GE(row, viewport_top());
  EXPECT_LT(row, viewport_top() + active().pane_layout.rows);
  EXPECT_EQ(shells_[0].typed(), "") << "the query reaches no shell";

  frame();
  EXPECT_NE(bar_text().find("needle"), std::string::npos) << bar_text();
  EXPECT_NE(bar_text().find("1/1"), std::string::npos) << bar_text();

  // Closing must undo three things: the open flag, the engine's search and the query text. The
  // overlay goes with the next frame.
  press(kEscape);
  EXPECT_FALSE(active().search_open);
  EXPECT_FALSE(active().terminal->search_status().has_value());
  EXPECT_EQ(base::text_field_len(active().search_query), 0u);
  frame();
  EXPECT_EQ(bar_text(), "<none>");

  // Reopened, the bar starts empty.
  chord(kCtrlShift, kCtrlShiftF);
  EXPECT_EQ(base::text_field_len(active().search_query), 0u);
}

// Several matches: Enter and Shift+Enter step and come back.
TEST_F(FindBarTest, EnterStepsBetweenMatches) {
  output(0, "ab\r\nab\r\nab\r\n");
  chord(kCtrlShift, kCtrlShiftF);
  type("ab");
  auto status = active().terminal->search_status();
  ASSERT_TRUE(status && status->selected);
  EXPECT_EQ(status->total, 3u);
  // The test doesn't fix which of the three is chosen first, only that one step leaves it and the
  // step back returns to it.
  const std::uint64_t first = *status->selected;
  press(kEnter);
  status = active().terminal->search_status();
  EXPECT_NE(status->selected, first);
  chord(modifier::shift, kEnter);
  EXPECT_EQ(active().terminal->search_status()->selected, first);
  EXPECT_EQ(shells_[0].typed(), "");
}

// The paste must end in the query, not in the shell.
TEST_F(FindBarTest, APastedTextIsOneLine) {
  output(0, "one two\r\n");
  chord(kCtrlShift, kCtrlShiftF);
  clipboard_text_ = "one\r\ntwo";
  chord(kCtrlShift, char_key("V", KeyCode::KeyV));
  // The clipboard's answer comes back as an app event, so the query stays empty until events are
  // delivered.
  deliver_events();
  // Two spaces, one for \r and one for \n.
  EXPECT_EQ(base::text_field_text(active().search_query), "one  two");
  EXPECT_EQ(shells_[0].typed(), "");
}

// The bar's close button closes it; the press selects nothing under the bar.
TEST_F(FindBarTest, TheCloseButtonClosesTheBar) {
  chord(kCtrlShift, kCtrlShiftF);
  type("x");
  // The button can be hit only after a frame, since presses are tested against the drawn layout.
  frame();
  ASSERT_FALSE(bars().empty());
  ASSERT_TRUE(bars()[0].content().has_value());
  const render::OverlayContent& bar = *bars()[0].content();
  // From the right edge, past the padding, then one and a half cells back: the middle of the
  // second cell from the right. With a bar at 0, width 400, padding 8 and cells of 10, x is 377,
  // the centre of the cell from 372 to 382.
  const double x = bar.rect.x + bar.rect.width - bar.grid.pad_right - 1.5 * bar.grid.cell_width;
  const double y = bar.rect.y + bar.rect.height / 2.0;
  mouse(PointerKind::LeftButton, false, x, y);
  mouse(PointerKind::LeftButton, true, x, y);
  EXPECT_FALSE(active().search_open);
  // The terminal under the bar must not have seen the press as the start of a selection.
  EXPECT_FALSE(active().terminal->selection().has_value());
}

}  // namespace
}  // namespace vexa::app
