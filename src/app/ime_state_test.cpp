// The input method's state on its own: compositions shown and ended, the caret rectangle it is
// given, and where that rectangle sits for a terminal session.
#include "app/input/ime_state.h"

#include <gtest/gtest.h>

#include "app/fakes/fake_window_handle.h"
#include "app/testing/terminal_sessions.h"

namespace vexa::app {
namespace {

// Each step: the text, whether the focused tab is a terminal, whether what is shown changed,
// and the composition shown after it.
TEST(ImeStateTest, CompositionsShowOnlyAtATerminal) {
  struct Step {
    const char* preedit;
    bool at_terminal;
    bool changed;
    std::optional<std::string> shown;
  };
  const Step steps[] = {
      {"", true, false, std::nullopt},     // nothing to end
      {"ni", false, false, std::nullopt},  // not at a terminal: nothing shows
      {"ni", true, true, "ni"},
      {"ni", true, false, "ni"},           // the same text again
      {"nih", true, true, "nih"},
      {"nih", false, true, std::nullopt},  // focus left the terminal: it ends
      {"ni", true, true, "ni"},
      {"", true, true, std::nullopt},      // the input method ended it
  };
  ImeState ime;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << '"' << step.preedit << "\" at terminal "
                                      << step.at_terminal);
    EXPECT_EQ(ime.compose(step.preedit, step.at_terminal), step.changed);
    EXPECT_EQ(ime.preedit(), step.shown);
    EXPECT_EQ(ime.composing(), step.shown.has_value());
  }
}

// The caret goes to the input method once it is enabled and only when it moved.
TEST(ImeStateTest, TheCaretIsHandedOverWhenItMoves) {
  FakeWindowHandle window;
  ImeState ime;
  const ImeRequest::Area first{16, 32, 8, 16};
  ime.place_caret(first, window);
  EXPECT_FALSE(window.ime_area.has_value()) << "the window refuses it while disabled";

  ime.enable(window);
  EXPECT_TRUE(ime.enabled());
  ime.place_caret(first, window);
  ASSERT_TRUE(window.ime_area.has_value());
  EXPECT_EQ(window.ime_area->x, 16);

  window.ime_area.reset();
  ime.place_caret(first, window);
  EXPECT_FALSE(window.ime_area.has_value()) << "unchanged: not handed over again";
  ime.place_caret({24, 32, 8, 16}, window);
  ASSERT_TRUE(window.ime_area.has_value());
  EXPECT_EQ(window.ime_area->x, 24);
}

// The caret cell: the last snapshot's cursor when there is one, else the engine's, offset by
// the pane and its padding.
TEST(ImeStateTest, TheCaretAreaIsTheCursorCellOfThePane) {
  Session session = testing::terminal_session(1);
  session.pane_layout.x = 100;
  session.pane_layout.y = 50;
  session.pane_layout.pad_left = 4;
  session.pane_layout.pad_top = 2;
  testing::feed(session, "abc");
  auto area = caret_area(session);
  ASSERT_TRUE(area.has_value());
  EXPECT_EQ(area->x, 100 + 4 + 3 * 8);
  EXPECT_EQ(area->y, 50 + 2);
  EXPECT_EQ(area->width, 8);
  EXPECT_EQ(area->height, 16);

  terminal::SnapshotCursor drawn;
  drawn.x = 5;
  drawn.y = 2;
  session.cursor = drawn;
  area = caret_area(session);
  ASSERT_TRUE(area.has_value());
  EXPECT_EQ(area->x, 100 + 4 + 5 * 8);
  EXPECT_EQ(area->y, 50 + 2 + 2 * 16);
}

}  // namespace
}  // namespace vexa::app
