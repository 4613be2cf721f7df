#include "app/model/session_ops.h"

#include <gtest/gtest.h>

#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_ui_waker.h"
#include "app/session_open.h"

namespace vexa::app {
namespace {

using session::NoticeKind;

TEST(ClearScreenTest, KeepsTheCursorLineAtTheTopInItsColumn) {
  struct Case {
    std::optional<std::pair<std::uint16_t, std::uint16_t>> cursor;  // column, row
    std::uint16_t rows;
    std::string expected;
  };
  const Case cases[] = {
      // First row: nothing to delete above it.
      {{{4, 0}}, 24, "\x1b[3J\x1b[2;1H\x1b[J\x1b[1;5H"},
      // Last row: nothing below it to erase; second to last: the row below goes.
      {{{0, 23}}, 24, "\x1b[3J\x1b[H\x1b[23M\x1b[1;1H"},
      {{{0, 22}}, 24, "\x1b[3J\x1b[24;1H\x1b[J\x1b[H\x1b[22M\x1b[1;1H"},
      // No cursor: the top-left corner.
      {std::nullopt, 24, "\x1b[3J\x1b[2;1H\x1b[J\x1b[1;1H"},
      {{{65535, 0}}, 1, "\x1b[3J\x1b[1;65535H"},
  };
  for (const Case& c : cases) EXPECT_EQ(clear_screen_sequence(c.cursor, c.rows), c.expected);
}

class SessionRecordTest : public ::testing::Test {
 protected:
  SessionRecordTest() {
    context_.sender = &sender_;
    context_.platform = &platform_;
    context_.pane = {0, 32, 800, 568};
    context_.terminal_cell = {8, 16, 12, 4};
    context_.interface_cell = {8, 16, 12, 4};
  }
  Session shell() { return open_session(context_, fake_shell_request()); }

  AppEventSender sender_{std::make_shared<FakeUiWaker>()};
  FakePlatformServices platform_;
  SessionOpenContext context_;
};

// The answers of a refit, and a live terminal left at its size until terminals may be resized.
TEST_F(SessionRecordTest, ApplyLayoutAnswers) {
  Session session = shell();
  render::GridLayout layout = session.pane_layout;
  EXPECT_EQ(apply_layout(session, layout, true), LayoutChange::None);

  layout.x += 10;
  EXPECT_EQ(apply_layout(session, layout, true), LayoutChange::Moved);
  EXPECT_EQ(session.pane_layout.x, layout.x);

  render::GridLayout narrower = layout;
  narrower.columns -= 5;
  narrower.width -= 40;
  EXPECT_EQ(apply_layout(session, narrower, false), LayoutChange::Resized);
  EXPECT_EQ(session.terminal->size().columns, layout.columns) << "the engine waits";
  EXPECT_EQ(apply_layout(session, narrower, true), LayoutChange::Refit);
  EXPECT_EQ(session.terminal->size().columns, narrower.columns);
}

TEST_F(SessionRecordTest, TrackedTargetKeepsTheLastNoticeUntilItsKindClears) {
  Session session = shell();
  const session::SessionNotice clear_none = session::empty_session_notice(NoticeKind::LocalShell);
  EXPECT_EQ(match_rank(session, clear_none), kNoticeUnchanged) << "nothing to clear";
  EXPECT_FALSE(update_tracked_target(session, clear_none));

  const session::SessionNotice notice =
      session::session_notice(NoticeKind::LocalShell, "Working", std::nullopt, false);
  EXPECT_EQ(match_rank(session, notice), kNoticeDiffers);
  EXPECT_TRUE(update_tracked_target(session, notice));
  EXPECT_EQ(match_rank(session, notice), kNoticeUnchanged) << "the same notice again";
  EXPECT_FALSE(update_tracked_target(session, notice));

  EXPECT_EQ(match_rank(session, session::empty_session_notice(NoticeKind::Ssh)), kNoticeUnchanged)
      << "another kind's clear";
  EXPECT_EQ(match_rank(session, clear_none), kNoticeClears);
  EXPECT_TRUE(update_tracked_target(session, clear_none));
  EXPECT_FALSE(session.tracked_target.has_value());
}

TEST_F(SessionRecordTest, OutputWithinTheLastMomentIsBusy) {
  Session session = shell();
  const base::Instant now{100, 0};
  session.last_output_at = base::Instant{98, 800'000'000};
  EXPECT_EQ(attention_state(session, now).indicator, 1);
  session.last_output_at = base::Instant{98, 400'000'000};
  const AttentionState idle = attention_state(session, now);
  EXPECT_EQ(idle.indicator, 0);
  EXPECT_TRUE(idle.changed);
}

// Identities count up over every kind; a page of an applet other than home keeps its applet;
// paddings follow the spacing and the scale.
TEST_F(SessionRecordTest, OpeningTakesIdentitiesAndFitsThePane) {
  const Session first = shell();
  LaunchRequest home;
  const Session page = open_session(context_, home);
  EXPECT_EQ(page.id.value, first.id.value + 1);
  EXPECT_EQ(page.kind, SessionKind::Home);
  EXPECT_FALSE(page.applet.has_value());
  EXPECT_TRUE(page.no_transport);
  LaunchRequest containers;
  containers.applet = Applet::Containers;
  const Session applet_page = open_session(context_, containers);
  EXPECT_EQ(applet_page.kind, SessionKind::Page);
  EXPECT_EQ(applet_page.applet, Applet::Containers);
  EXPECT_EQ(first.kind, SessionKind::Terminal);
  ASSERT_EQ(platform_.shell_starts.size(), 1u) << "pages start no shell";
  EXPECT_EQ(platform_.shell_starts[0].columns, first.pane_layout.columns);
  EXPECT_EQ(platform_.shell_starts[0].rows, first.pane_layout.rows);
  EXPECT_EQ(first.opening_deadline, context_.opened_at + (base::Duration{2, 500'000'000}));

  EXPECT_EQ(terminal_pane_padding(render::EdgeSpacing::None, 1.0), 0u);
  EXPECT_EQ(terminal_pane_padding(render::EdgeSpacing::Compact, 0.5), 5u);
  EXPECT_EQ(terminal_pane_padding(render::EdgeSpacing::Roomy, 1.5), 30u);
  EXPECT_EQ(page_pane_padding(2.0), 10u);

  context_.pane = {0, 0, 5, 0};
  const Session tiny = shell();
  EXPECT_EQ(tiny.pane_layout.columns, 1);
  EXPECT_EQ(tiny.pane_layout.rows, 1);
}

TEST_F(SessionRecordTest, BlankLaunchTitlesAreDropped) {
  LaunchRequest request = fake_shell_request();
  request.title = "  \t ";
  EXPECT_FALSE(open_session(context_, request).origin->label.has_value());
  request.title = "  build ";
  EXPECT_EQ(open_session(context_, request).origin->label, "build");
}

// A terminal the engine will not make leaves its own tab showing why, as a shell that could not
// start does, whatever the launch; the program goes on.
TEST_F(SessionRecordTest, ATerminalThatCannotBeMadeEndsItsTabWithANotice) {
  context_.make_terminal = [](base::ColCount, base::RowCount, const terminal::TerminalColors&)
      -> std::expected<std::unique_ptr<terminal::Terminal>, terminal::TerminalError> {
    return std::unexpected(terminal::TerminalError{terminal::TerminalError::Kind::TerminalNew, "size"});
  };
  LaunchRequest home;
  LaunchRequest browser;
  browser.applet = Applet::Browser;
  for (const LaunchRequest& request : {fake_shell_request(), home, browser}) {
    Session session = open_session(context_, request);
    EXPECT_EQ(session.kind, SessionKind::Terminal);
    ASSERT_NE(session.terminal, nullptr);
    ASSERT_NE(session.transport, nullptr);
    const session::PumpResult pumped =
        session::pump_session_output(*session.transport, *session.terminal, 4, std::nullopt);
    ASSERT_EQ(pumped.notices.size(), 1u);
    EXPECT_EQ(pumped.notices[0].text, "Couldn't make the terminal for this tab: TerminalNew size");
    EXPECT_EQ(pumped.notices[0].tone, session::NoticeTone::Failure);
    EXPECT_FALSE(pumped.fed) << "nothing runs in it";
    EXPECT_EQ(session.origin.has_value(), request.target.has_value()) << "a terminal opens again";
  }
  EXPECT_TRUE(platform_.shell_starts.empty()) << "no shell starts without its terminal";
}

}  // namespace
}  // namespace vexa::app
