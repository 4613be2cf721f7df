// The terminal settings page's save and the mute command, on an App with two shell tabs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_ui_waker.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "base/fake_time_source.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

// Each test gets a fresh AppCore with two shell tabs in the root dock, the second one active.
// Fakes stand in for time, window, platform and shells, while the preferences file is a real one
// in a temporary folder.
class TerminalSettingsTest : public ::testing::Test {
 protected:
  TerminalSettingsTest() {
    auto platform = std::make_unique<FakePlatformServices>();
    serve_fake_shells(*platform, shells_);
    platform->preferences_file = folder_ / "vexa" / "vexa.ini";
    // Ownership moves into the app with the parts below; this plain pointer stays for the checks
    // and is good only while app_ lives.
    platform_ = platform.get();
    window_->size = {800, 400};
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    parts.fonts = FontSizes{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    app_.emplace(std::move(parts));
    app_->window_state().client_width = window_->size.width;
    app_->window_state().client_height = window_->size.height;
    LaunchRequest request = fake_shell_request();
    app_->open_initial_session(request);
    // The empty path names the root dock, so the second shell becomes a tab beside the first and
    // not a split.
    request.dock_target = DockPath{};
    app_->open_launch(request);
  }
  // Tests in one process share the folder name, so it is removed after each; otherwise a file left
  // by one could satisfy another's exists check.
  ~TerminalSettingsTest() override { std::filesystem::remove_all(folder_); }

  // The pointers lead into the docks' own session lists, so fetch them again after a tab opens or
  // closes.
  std::vector<Session*> sessions() {
    std::vector<Session*> all;
    for_each_session(app_->window_state().dock_root, [&](Session& s) { all.push_back(&s); });
    return all;
  }
  // The rows a terminal holds after 1,500 more lines: its scrollback and its screen.
  std::uint64_t rows_after_many_lines(Session& session) {
    std::string text;
    // 1,500 lines overrun the limit of 1,000 that the test sets, so the total shows the cap and
    // not the amount fed: a 20-row screen would give 1,020.
    for (int i = 0; i < 1500; ++i) text += "line\r\n";
    session.terminal->feed(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return session.terminal->scrollbar()->total;
  }

  // The process id keeps test programs running at the same time out of each other's folder.
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("vexa-terminal-settings-" + std::to_string(::getpid()));
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  FakePlatformServices* platform_ = nullptr;
  std::vector<FakeShell> shells_;
  // Declared last and so destroyed first, while the window, clock and shells it was built on still
  // exist.
  std::optional<AppCore> app_;
};

TEST_F(TerminalSettingsTest, AScrollbackChangeReachesEveryTerminalAndLeavesTheCursors) {
  ASSERT_EQ(sessions().size(), 2u);
  Settings next = app_->settings();
  next.scrollback = ScrollbackLimit{1000};
  EXPECT_TRUE(app_->apply_terminal_settings(next).has_value());
  for (Session* s : sessions()) {
    const std::uint16_t rows = s->terminal->size().rows;
    EXPECT_EQ(rows_after_many_lines(*s), 1000u + rows);
    // The cursor settings were equal in both versions, so apply_terminal_settings must not have
    // called apply_cursor_style; the block shape shows the terminals kept theirs.
    EXPECT_EQ(s->terminal->snapshot()->cursor->visual, terminal::CursorVisual::Block);
  }
  EXPECT_EQ(app_->settings().scrollback, ScrollbackLimit{1000});
}

TEST_F(TerminalSettingsTest, ACursorChangeReachesEveryTerminal) {
  Settings next = app_->settings();
  next.cursor_shape = TerminalCursorShape::Underline;
  next.cursor_blink = true;
  // Opening the tabs may already have asked for redraws, so the test compares with a count taken
  // here and not with zero.
  const int redraws = window_->redraw_requests;
  EXPECT_TRUE(app_->apply_terminal_settings(next).has_value());
  for (Session* s : sessions()) {
    const auto cursor = s->terminal->snapshot()->cursor;
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->visual, terminal::CursorVisual::Underline);
    EXPECT_TRUE(cursor->blinking);
    // No frame is drawn in this test, so the bits that the save set are still waiting in each
    // session.
    EXPECT_EQ(s->dirty & dirty::all, dirty::all);
  }
  EXPECT_GT(window_->redraw_requests, redraws);
}

TEST_F(TerminalSettingsTest, EverySaveWritesTheFileAndAFailedOneIsReported) {
  // Saves the settings just as they are: nothing is marked or redrawn, but the file must still
  // appear.
  EXPECT_TRUE(app_->apply_terminal_settings(app_->settings()).has_value());
  EXPECT_TRUE(std::filesystem::exists(platform_->preferences_file));

  // A folder that cannot be made: its parent is a file.
  platform_->preferences_file = platform_->preferences_file / "vexa.ini";
  Settings next = app_->settings();
  next.toast_seconds = 20;
  EXPECT_FALSE(app_->apply_terminal_settings(next).has_value());
  // The new settings are stored before the write is tried, so a failed save reports its error
  // without rolling them back.
  EXPECT_EQ(app_->settings().toast_seconds, 20) << "the settings apply even when the file fails";
}

TEST_F(TerminalSettingsTest, TurningHideMouseOffShowsAPointerThatTypingHid) {
  Settings hide = app_->settings();
  hide.hide_mouse = true;
  // Hiding must be on before the key arrives, since it is the typing that hides the pointer.
  ASSERT_TRUE(app_->apply_terminal_settings(hide).has_value());
  app_->dispatch_key(testing::char_key("a"));
  EXPECT_FALSE(window_->cursor_visible);

  Settings show = app_->settings();
  show.hide_mouse = false;
  // No further key or mouse event follows: the save itself must bring the pointer back, or it
  // would stay hidden with the setting off.
  ASSERT_TRUE(app_->apply_terminal_settings(show).has_value());
  EXPECT_TRUE(window_->cursor_visible);
}

TEST_F(TerminalSettingsTest, MuteTogglesTheSessionItNames) {
  Session& second = *sessions()[1];
  const int redraws = window_->redraw_requests;
  EXPECT_TRUE(app_->toggle_session_mute(second.id));
  EXPECT_TRUE(second.muted);
  EXPECT_FALSE(sessions()[0]->muted);
  EXPECT_GT(window_->redraw_requests, redraws);
  // Compares the whole list, so a second removal or one for the other tab would fail as well.
  EXPECT_EQ(platform_->toast_removals, std::vector<std::uint64_t>{second.id.value})
      << "muting withdraws its notifications";
  EXPECT_TRUE(app_->toggle_session_mute(second.id));
  EXPECT_FALSE(second.muted);
  EXPECT_EQ(platform_->toast_removals.size(), 1u) << "unmuting leaves them";

  // An id that no session has makes the command return false before it changes anything.
  EXPECT_FALSE(app_->toggle_session_mute(SessionId{9999}));
}

// The command has no key of its own; a key the user gave it mutes the active tab.
TEST_F(TerminalSettingsTest, TheMuteCommandMutesTheActiveTab) {
  // Expecting Set shows that the binding was accepted; without it the key events below would prove
  // nothing about the command.
  ASSERT_EQ(set_command_bindings(app_->shortcut_bindings(), CommandId::TabToggleMute,
                                 {*parse_key_spec("ctrl+alt+char:m")})
                .kind,
            BindingChange::Kind::Set);
  app_->handle_window_event(WindowEvent::Focused{true});
  // The key event carries no modifiers of its own, so Ctrl and Alt must be reported before it, and
  // are released afterwards.
  app_->handle_window_event(WindowEvent::ModifiersChanged{modifier::ctrl | modifier::alt});
  app_->handle_window_event(testing::char_key("m", KeyCode::KeyM));
  app_->handle_window_event(WindowEvent::ModifiersChanged{0});
  EXPECT_TRUE(app_->window_state().active_session().muted);
  EXPECT_FALSE(sessions()[0]->muted);
  // The second shell belongs to the active tab, where an unmatched key would have been typed.
  EXPECT_EQ(shells_[1].typed(), "") << "the key reached the shell";
}

}  // namespace
}  // namespace vexa::app
