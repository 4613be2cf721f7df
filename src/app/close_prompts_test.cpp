// Closing tabs and quitting over fake shells: what asks first, what closes at once as the
// settings say, and that an answered question acts on the session it named.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app_core.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/prompt_dialog.h"
#include "app/testing/shell_app.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;

constexpr std::uint32_t kCtrlShift = modifier::ctrl | modifier::shift;
const KeyEvent kCtrlShiftT = char_key("T", KeyCode::KeyT);
const KeyEvent kCtrlShiftW = char_key("W", KeyCode::KeyW);
const KeyEvent kEnter = named_key(NamedKey::Enter, KeyCode::Enter);
const KeyEvent kEscape = named_key(NamedKey::Escape, KeyCode::Escape);

class CloseAppTest : public testing::ShellApp {
 protected:
  void set_confirm(bool app, bool tabs) {
    Settings next = app_->settings();
    next.confirm_close_app = app;
    next.confirm_close_tabs = tabs;
    app_->apply_terminal_settings(next);
  }
  bool quit_posted() {
    const std::vector<AppEvent> events = drain_app_events(app_->sender());
    return std::ranges::any_of(events, [](const AppEvent& e) {
      return std::holds_alternative<AppEvent::Quit>(e.value);
    });
  }
  std::string prompt_title() { return app_->prompt() ? app_->prompt()->title : "<none>"; }
};

// Ctrl+Shift+W asks; Escape keeps the tab, Enter closes it.
TEST_F(CloseAppTest, ClosingATabAsksAndCancelKeepsIt) {
  chord(kCtrlShift, kCtrlShiftT);
  ASSERT_EQ(tab_count(), 2u);
  output(1, "\x1b]2;build\x07");
  chord(kCtrlShift, kCtrlShiftW);
  EXPECT_EQ(prompt_title(), "Close this tab?");
  EXPECT_EQ(app_->prompt()->body, "build");
  press(kEscape);
  EXPECT_EQ(prompt_title(), "<none>");
  EXPECT_EQ(tab_count(), 2u);

  const SessionId closing = active().id;
  chord(kCtrlShift, kCtrlShiftW);
  press(kEnter);
  ASSERT_EQ(tab_count(), 1u);
  EXPECT_NE(active().id, closing);
  for (FakeShell& shell : shells_) EXPECT_EQ(shell.typed(), "") << "no key reached a shell";
}

// The prompt names its session: focus moving meanwhile does not change what is closed.
TEST_F(CloseAppTest, TheAnswerClosesTheSessionAskedAbout) {
  chord(kCtrlShift, kCtrlShiftT);
  const SessionId asked = active().id;
  chord(kCtrlShift, kCtrlShiftW);
  ASSERT_TRUE(app_->focus_session(app_->window_state().focused_path, 0));
  const SessionId other = active().id;
  press(kEnter);
  ASSERT_EQ(tab_count(), 1u);
  EXPECT_EQ(active().id, other);
  EXPECT_NE(active().id, asked);
}

// The window's close and the last tab's close ask "Quit vexa?"; only confirming quits.
TEST_F(CloseAppTest, TheWindowAndTheLastTabAskBeforeQuitting) {
  EXPECT_FALSE(app_->handle_window_event(WindowEvent::CloseRequested{}));
  EXPECT_EQ(prompt_title(), "Quit vexa?");
  press(kEscape);
  EXPECT_FALSE(quit_posted());
  EXPECT_EQ(tab_count(), 1u);

  chord(kCtrlShift, kCtrlShiftW);
  EXPECT_EQ(prompt_title(), "Quit vexa?");
  press(kEnter);
  EXPECT_TRUE(quit_posted());
}

// With the questions turned off everything closes at once.
TEST_F(CloseAppTest, SettingsOffCloseAtOnce) {
  set_confirm(false, false);
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftW);
  EXPECT_EQ(prompt_title(), "<none>");
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_TRUE(app_->handle_window_event(WindowEvent::CloseRequested{}));
  chord(kCtrlShift, kCtrlShiftW);
  EXPECT_EQ(prompt_title(), "<none>");
  EXPECT_TRUE(quit_posted()) << "the last tab's close quits";
}

// Tabs off still asks before quitting; app off still asks before closing one of several.
TEST_F(CloseAppTest, EachSettingGuardsItsOwnClose) {
  set_confirm(true, false);
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftW);
  EXPECT_EQ(tab_count(), 1u);
  chord(kCtrlShift, kCtrlShiftW);
  EXPECT_EQ(prompt_title(), "Quit vexa?");
  press(kEscape);

  set_confirm(false, true);
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftW);
  EXPECT_EQ(prompt_title(), "Close this tab?");
}

// While the desktop session ends nothing asks.
TEST_F(CloseAppTest, NothingAsksWhileTheSessionEnds) {
  chord(kCtrlShift, kCtrlShiftT);
  window_->end_session.ending = true;
  chord(kCtrlShift, kCtrlShiftW);
  EXPECT_EQ(prompt_title(), "<none>");
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_TRUE(app_->handle_window_event(WindowEvent::CloseRequested{}));
}

// Several tabs at once: one question naming the count; tabs gone by the answer are skipped.
TEST_F(CloseAppTest, ClosingSeveralTabsAsksOnce) {
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftT);
  const DockLeaf& leaf = app_->window_state().focused_leaf();
  std::vector<SessionId> ids{leaf.sessions[1].id, leaf.sessions[2].id};
  ASSERT_TRUE(app_->confirm_close_tabs(ids, 0));
  EXPECT_EQ(prompt_title(), "Close tabs?");
  EXPECT_EQ(app_->prompt()->body, "This will close 2 tabs.");
  ASSERT_TRUE(app_->close_tab(app_->window_state().focused_path, 2));
  press(kEnter);
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_FALSE(app_->confirm_close_tabs({}, 0));
}

// A key held when a question opens is released to its session, which would keep it down.
TEST_F(CloseAppTest, ReleasesReachTheirSessionWhileAPromptIsOpen) {
  output(0, "\x1b[>2u");  // report event types
  chord(kCtrlShift, kCtrlShiftT);
  chord(modifier::ctrl, named_key(NamedKey::Tab, KeyCode::Tab));
  ASSERT_EQ(app_->window_state().focused_leaf().active, 0u);
  shells_[0].typed();
  const KeyEvent a = char_key("a", KeyCode::KeyA);
  press(a);
  chord(kCtrlShift, kCtrlShiftW);
  ASSERT_EQ(prompt_title(), "Close this tab?");
  press(testing::released(a));
  EXPECT_EQ(shells_[0].typed(), "a\x1b[97;1:3u");
}

}  // namespace
}  // namespace vexa::app
