// The keyboard and the pointer of the App over fake shells: shortcut commands and what they
// keep from the shells, the selection keys, releases that follow their press to its session,
// committed and composed text, and mouse selections copied to the clipboard.
#include "app/app_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/fakes/fake_ui_waker.h"
#include "app/model/testing/key_events.h"
#include "app/testing/shell_app.h"
#include "app/testing/terminal_sessions.h"
#include "session/input_line.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;
using testing::released;
using testing::repeated;
using testing::screen_point;


class KeyboardAppTest : public testing::ShellApp {};

const KeyEvent kCtrlShiftT = char_key("T", KeyCode::KeyT);
const KeyEvent kCtrlShiftW = char_key("W", KeyCode::KeyW);
const KeyEvent kCtrlShiftC = char_key("C", KeyCode::KeyC);
const KeyEvent kTab = named_key(NamedKey::Tab, KeyCode::Tab);
const KeyEvent kEnter = named_key(NamedKey::Enter, KeyCode::Enter);
constexpr std::uint32_t kCtrlShift = modifier::ctrl | modifier::shift;

// New tab, next and previous tab (wrapping) and close tab do their work and type nothing.
TEST_F(KeyboardAppTest, TabCommandsWorkAndReachNoShell) {
  chord(kCtrlShift, kCtrlShiftT);
  chord(kCtrlShift, kCtrlShiftT);
  ASSERT_EQ(tab_count(), 3u);
  ASSERT_EQ(shells_.size(), 3u);
  EXPECT_EQ(app_->window_state().focused_leaf().active, 2u);

  chord(modifier::ctrl, kTab);
  EXPECT_EQ(app_->window_state().focused_leaf().active, 0u) << "next wraps to the first";
  chord(kCtrlShift, kTab);
  EXPECT_EQ(app_->window_state().focused_leaf().active, 2u) << "previous wraps to the last";
  chord(kCtrlShift, kTab);
  EXPECT_EQ(app_->window_state().focused_leaf().active, 1u);

  const SessionId closing = active().id;
  chord(kCtrlShift, kCtrlShiftW);
  press(kEnter);  // "Close this tab?"
  ASSERT_EQ(tab_count(), 2u);
  EXPECT_NE(active().id, closing);
  for (FakeShell& shell : shells_) EXPECT_EQ(shell.typed(), "");

  // One tab left: next tab is unavailable and its key reaches the shell.
  chord(kCtrlShift, kCtrlShiftW);
  press(kEnter);
  ASSERT_EQ(tab_count(), 1u);
  chord(modifier::ctrl, kTab);
  EXPECT_EQ(shells_[0].typed(), "\t");
}

// The active tab's pane has the focus after every road that changes it, so its cursor is
// drawn focused: a new tab, a closed one, and none while the window is inactive.
TEST_F(KeyboardAppTest, TheActiveTabsPaneIsFocusedAfterNewAndClosedTabs) {
  ASSERT_TRUE(active().pane_focused);
  chord(kCtrlShift, kCtrlShiftT);
  EXPECT_TRUE(active().pane_focused) << "new tab";
  chord(kCtrlShift, kCtrlShiftT);
  chord(modifier::ctrl, kTab);
  EXPECT_TRUE(active().pane_focused) << "next tab";
  chord(kCtrlShift, kCtrlShiftW);
  press(kEnter);
  EXPECT_TRUE(active().pane_focused) << "the tab left after a close";
  app_->handle_window_event(WindowEvent::Focused{false});
  chord(kCtrlShift, kCtrlShiftT);
  EXPECT_FALSE(active().pane_focused) << "a new tab in an inactive window";
  app_->handle_window_event(WindowEvent::Focused{true});
  EXPECT_TRUE(active().pane_focused);
}

// Copy takes the key only when there is a selection to copy.
TEST_F(KeyboardAppTest, CopyWritesTheSelectionOrLetsTheKeyThrough) {
  output(0, "hello world");
  KeyEvent c = kCtrlShiftC;
  c.text_with_all_modifiers = "\x03";
  chord(kCtrlShift, c);
  EXPECT_TRUE(copied_.empty());
  EXPECT_NE(shells_[0].typed(), "") << "without a selection the key goes to the shell";

  ASSERT_TRUE(
      active().terminal->set_selection(screen_point(0, 0), screen_point(0, 4)).has_value());
  chord(kCtrlShift, c);
  EXPECT_EQ(copied_, std::vector<std::string>{"hello"});
  EXPECT_EQ(shells_[0].typed(), "");
}

// Paste types the clipboard's text into the terminal, in brackets once the program asks.
TEST_F(KeyboardAppTest, PasteTypesTheClipboardText) {
  const KeyEvent v = char_key("V", KeyCode::KeyV);
  clipboard_text_ = "ls\n";
  chord(modifier::ctrl, char_key("v", KeyCode::KeyV));
  EXPECT_EQ(shells_[0].typed(), "") << "the text comes as an event";
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), "ls\r") << "line feeds become returns";

  output(0, "\x1b[?2004h");
  chord(kCtrlShift, v);
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), "\x1b[200~ls\n\x1b[201~");

  clipboard_text_.reset();
  chord(kCtrlShift, v);
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), "") << "an empty clipboard types nothing";
}

// Shift+Insert is the keyboard's middle click: it pastes the primary selection, press and
// release reaching no shell; Insert alone or with Ctrl still goes to the program. A key the
// user bound to a command runs that command instead.
TEST_F(KeyboardAppTest, ShiftInsertPastesThePrimarySelectionUnlessTheUserBoundIt) {
  const KeyEvent insert = named_key(NamedKey::Insert, KeyCode::Insert);
  primary_text_ = "picked";
  clipboard_text_ = "copied";
  shells_[0].typed();
  modifiers(modifier::shift);
  press(insert);
  press(released(insert));
  modifiers(0);
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), "picked");
  chord(modifier::ctrl | modifier::shift, insert);
  press(insert);
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), "\x1b[2;6~\x1b[2~");

  ASSERT_EQ(set_command_bindings(app_->shortcut_bindings(), CommandId::Paste,
                                 {*parse_key_spec("shift+named:Insert")})
                .kind,
            BindingChange::Kind::Set);
  chord(modifier::shift, insert);
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), "copied");
}

// A paste is the user's input: one larger than the shell's input queue waits in the App, goes
// as the shell takes (each take wakes the App), and what is typed after it follows it.
TEST_F(KeyboardAppTest, APasteLargerThanTheInputQueueArrivesWholeAndInOrder) {
  std::string text;
  for (int i = 0; text.size() < session::kInputQueueBytes * 3 / 2; ++i) {
    text += std::to_string(i) + ",";
  }
  clipboard_text_ = text;
  chord(modifier::ctrl, char_key("v", KeyCode::KeyV));
  deliver_events();
  app_->handle_window_event(TextInput{TextInput::Commit{"typed after"}});
  std::string typed = shells_[0].typed();
  for (int wakes = 0; wakes < 10 && typed.size() < text.size(); ++wakes) {
    deliver_events();
    typed += shells_[0].typed();
  }
  EXPECT_EQ(typed, text + "typed after");
}

// Shift+arrows select from the cursor and extend; their repeats and releases stay here; the
// shared Ctrl+Shift+Home selects while the keyboard can select and scrolls otherwise.
TEST_F(KeyboardAppTest, SelectionKeysSelectFromTheCursorAndExtend) {
  output(0, "abcdef\r\nxyz\x1b[1;3H");  // cursor on the c
  const KeyEvent right = named_key(NamedKey::ArrowRight, KeyCode::ArrowRight);
  modifiers(modifier::shift);
  press(right);
  EXPECT_EQ(selection_text(), "c");
  press(repeated(right));
  EXPECT_EQ(selection_text(), "cd");
  press(released(right));
  EXPECT_EQ(selection_text(), "cd");
  modifiers(0);
  EXPECT_EQ(shells_[0].typed(), "");

  modifiers(kCtrlShift);
  press(named_key(NamedKey::Home, KeyCode::Home));
  modifiers(0);
  EXPECT_EQ(selection_text(), "ab") << "to the buffer's start from the anchor";

  // Any other key clears the selection and is typed.
  press(char_key("q", KeyCode::KeyQ));
  EXPECT_EQ(shells_[0].typed(), "q");
  EXPECT_FALSE(active().terminal->selection().has_value());

  // In a full-screen program the selection keys are the program's.
  output(0, "\x1b[?1049h");
  modifiers(modifier::shift);
  press(right);
  modifiers(0);
  EXPECT_FALSE(active().terminal->selection().has_value());
  EXPECT_NE(shells_[0].typed(), "");
}

TEST_F(KeyboardAppTest, ScrollKeysMoveTheViewport) {
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "line\r\n";
  output(0, lines);
  const auto bottom = active().terminal->scrollbar()->offset;
  ASSERT_GT(bottom, 0u);
  // A page up and down again, and nothing typed.
  chord(kCtrlShift, named_key(NamedKey::PageUp, KeyCode::PageUp));
  EXPECT_EQ(active().terminal->scrollbar()->offset, bottom - active().terminal->size().rows);
  chord(kCtrlShift, named_key(NamedKey::PageDown, KeyCode::PageDown));
  EXPECT_EQ(active().terminal->scrollbar()->offset, bottom);
  EXPECT_EQ(shells_[0].typed(), "");
}

// A key pressed in one tab and released in another: the release goes back to the first,
// whose program asked for releases, and nothing to the second.
TEST_F(KeyboardAppTest, ReleasesFollowTheirPressToItsSession) {
  output(0, "\x1b[>2u");  // report event types
  chord(kCtrlShift, kCtrlShiftT);
  ASSERT_EQ(tab_count(), 2u);
  chord(modifier::ctrl, kTab);  // back to the first tab
  ASSERT_EQ(app_->window_state().focused_leaf().active, 0u);
  shells_[0].typed();

  const KeyEvent a = char_key("a", KeyCode::KeyA);
  press(a);
  EXPECT_EQ(shells_[0].typed(), "a");
  chord(modifier::ctrl, kTab);
  ASSERT_EQ(app_->window_state().focused_leaf().active, 1u);
  press(released(a));
  EXPECT_EQ(shells_[0].typed(), "\x1b[97;1:3u");
  EXPECT_EQ(shells_[1].typed(), "");
}

// Committed text is typed into the terminal, clearing its selection; while a composition is
// shown keys are the input method's; the caret rectangle follows the cursor.
TEST_F(KeyboardAppTest, TextInputReachesTheTerminal) {
  output(0, "ab");
  ASSERT_TRUE(
      active().terminal->set_selection(screen_point(0, 0), screen_point(0, 1)).has_value());
  app_->handle_window_event(TextInput{TextInput::Commit{"\u65e5\u672c"}});
  EXPECT_EQ(shells_[0].typed(), "\u65e5\u672c");
  EXPECT_FALSE(active().terminal->selection().has_value());

  app_->handle_window_event(TextInput{TextInput::CompositionStarted{}});
  app_->handle_window_event(TextInput{TextInput::Preedit{"ni", std::nullopt}});
  EXPECT_EQ(app_->terminal_preedit(), "ni");
  press(char_key("h", KeyCode::KeyH));
  EXPECT_EQ(shells_[0].typed(), "") << "keys are the input method's while it composes";
  app_->handle_window_event(TextInput{TextInput::Preedit{}});
  app_->handle_window_event(TextInput{TextInput::CompositionEnded{}});
  EXPECT_FALSE(app_->terminal_preedit().has_value());

  const render::GridLayout& pane = active().pane_layout;
  const auto rect = app_->terminal_cursor_rect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->x, static_cast<std::int32_t>(pane.x + pane.pad_left + 2 * pane.cell_width));
  EXPECT_EQ(rect->y, static_cast<std::int32_t>(pane.y + pane.pad_top));
  EXPECT_EQ(rect->height, static_cast<std::int32_t>(pane.cell_height));
}

// A drag selects the cells it passed and copies them; a plain click clears; while the
// program tracks the mouse nothing is selected.
TEST_F(KeyboardAppTest, MouseDragsSelectAndCopy) {
  output(0, "hello world\r\n");
  const PointPx from = cell(0, 6);
  const PointPx to = cell(0, 10);
  mouse(PointerKind::LeftButton, false, from.x - 3, from.y);
  mouse(PointerKind::Moved, false, to.x, to.y);
  mouse(PointerKind::LeftButton, true, to.x + 3, to.y);
  EXPECT_EQ(selection_text(), "world");
  EXPECT_EQ(copied_, std::vector<std::string>{"world"});
  EXPECT_FALSE(window_->captured) << "the capture is released";

  time_->advance(base::Duration::from_millis(1000));
  mouse(PointerKind::LeftButton, false, from.x, from.y);
  mouse(PointerKind::LeftButton, true, from.x, from.y);
  EXPECT_FALSE(active().terminal->selection().has_value());

  output(0, "\x1b[?1000h");
  time_->advance(base::Duration::from_millis(1000));
  mouse(PointerKind::LeftButton, false, from.x - 3, from.y);
  mouse(PointerKind::Moved, false, to.x, to.y);
  mouse(PointerKind::LeftButton, true, to.x + 3, to.y);
  EXPECT_FALSE(active().terminal->selection().has_value());
  EXPECT_EQ(copied_.size(), 1u);
}

// Held above the pane, a selection drag scrolls a row in every 16 ms and keeps selecting.
TEST_F(KeyboardAppTest, SelectionDragsPastTheTopScrollTheTextIn) {
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "line\r\n";
  output(0, lines);
  const auto bottom = active().terminal->scrollbar()->offset;
  const PointPx start = cell(3, 2);
  mouse(PointerKind::LeftButton, false, start.x, start.y);
  mouse(PointerKind::Moved, false, start.x, active().pane_layout.y - 10.0);
  const base::Instant now = time_->monotonic_now();
  const auto due = app_->tick(now);
  ASSERT_TRUE(due.has_value());
  EXPECT_LE(*due, now + base::Duration::from_millis(16));
  time_->advance(base::Duration::from_millis(16));
  app_->tick(time_->monotonic_now());
  time_->advance(base::Duration::from_millis(16));
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(active().terminal->scrollbar()->offset, bottom - 2);
  const auto selection = active().terminal->selection();
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->start.row.value, bottom - 2);

  mouse(PointerKind::LeftButton, true, start.x, active().pane_layout.y - 10.0);
  time_->advance(base::Duration::from_millis(50));
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(active().terminal->scrollbar()->offset, bottom - 2) << "the release stops it";
}

// Every command against one state, two plain shells with nothing selected: each applies or
// not by its rule. The browser commands wait for a browser pane, the search steps for a query,
// the prompt jumps for a shell that marks its prompts, and the panels' own commands (the find
// bar's, the list's, the rename field's) never apply outside them.
TEST_F(KeyboardAppTest, EveryCommandAppliesByItsRule) {
  chord(kCtrlShift, kCtrlShiftT);
  std::vector<CommandId> unavailable = {
      CommandId::AddressFocus,     CommandId::NavigationBack, CommandId::NavigationForward,
      CommandId::NavigationReload, CommandId::NavigationStop, CommandId::BrowserZoomIn,
      CommandId::BrowserZoomOut,   CommandId::BrowserZoomReset, CommandId::SearchNext,
      CommandId::SearchPrevious,   CommandId::FocusNextWaiting, CommandId::Copy,
      CommandId::ScrollPromptUp,   CommandId::ScrollPromptDown, CommandId::SearchClose,
      CommandId::ListChoose,       CommandId::ListPin,        CommandId::ListRename,
      CommandId::ListCloseTab,     CommandId::ListClose,      CommandId::RenameSave,
      CommandId::RenameCancel};
  for (const ShortcutCommand& command : shortcut_registry()) {
    const bool expected = std::ranges::find(unavailable, command.command) == unavailable.end();
    EXPECT_EQ(app_->command_available(command.command), expected) << command.id;
  }
  // A marked prompt makes the prompt jumps apply; a selection, copying.
  output(1, "\x1b]133;A\x07$ ls\r\n");
  EXPECT_TRUE(app_->command_available(CommandId::ScrollPromptUp));
  EXPECT_TRUE(app_->command_available(CommandId::ScrollPromptDown));
  // One tab: nothing to cycle, pin or list.
  chord(kCtrlShift, kCtrlShiftW);
  press(kEnter);
  ASSERT_EQ(tab_count(), 1u);
  for (const CommandId command : {CommandId::TabNext, CommandId::PinToggleOnly,
                                  CommandId::SessionGoTo, CommandId::PinToggleTab}) {
    EXPECT_FALSE(app_->command_available(command)) << command_index(command);
  }
}

}  // namespace
}  // namespace vexa::app
