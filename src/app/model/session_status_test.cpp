// The status line of a session record: which state wins, what its time counts from, and the
// texts around it.
#include "app/model/session_status.h"

#include <gtest/gtest.h>

#include "session/session_notice.h"

namespace vexa::app {
namespace {

// Ten thousand seconds leaves room for the largest age used below, 3700 s, to be subtracted
// without going below zero.
constexpr base::Instant kNow{10'000, 0};

// Holds only for ages up to 10,000 s, since the subtraction starts from kNow's seconds.
base::Instant ago(std::uint64_t seconds) { return {kNow.seconds - seconds, 0}; }

// The baseline has printed output, without which the status would read "starting". The blanks
// around the title let a test see that the summary trims it.
Session terminal_session() {
  Session s(SessionId{1});
  s.kind = SessionKind::Terminal;
  s.display_title = "  build  ";
  s.last_output_at = ago(200);
  return s;
}

// One record is changed step by step, and earlier settings stay in place on purpose: each later
// state has to win over those already set. Moving a step changes what the ones after it prove.
TEST(SessionStatus, TheFirstStateThatHoldsWinsWithItsElapsedTime) {
  Session s = terminal_session();
  s.activity_since = ago(75);
  // 75 s is one minute and 15 seconds. The idle time counts from activity_since and not from the
  // last output, which is 200 s old.
  EXPECT_EQ(session_status_line(s, kNow).status, "idle 1m 15s");
  EXPECT_EQ(session_status_line(s, kNow).title, "build");
  s.muted = true;
  EXPECT_EQ(session_status_line(s, kNow).status, "idle 1m 15s · muted");
  s.muted = false;

  // A command still running on the main screen counts from its start; on the alternate screen
  // the session reads as idle.
  s.command_started_at = ago(3700);
  // 3700 s is 1 h 1 min 40 s. Once hours are shown the seconds are dropped and the minutes take
  // two digits.
  EXPECT_EQ(session_status_line(s, kNow).status, "running 1h 01m");
  EXPECT_EQ(session_status_line(s, kNow).status_tone, status_tone::kActive);
  s.alternate_screen = true;
  // command_started_at is still set here, so the alternate screen alone turns the state back to
  // idle and the count back to activity_since.
  EXPECT_EQ(session_status_line(s, kNow).status, "idle 1m 15s");

  s.activity = 1;
  s.activity_since = ago(9);
  EXPECT_EQ(session_status_line(s, kNow).status, "working 9s");
  // A start 30 s in the future has to read as zero elapsed time and must not wrap to a huge
  // number.
  s.activity_since = base::Instant{kNow.seconds + 30, 0};  // the clock went back
  EXPECT_EQ(session_status_line(s, kNow).status, "working 0s");

  // A done session counts from the earlier of its end and its alert; the alert wins the word.
  s.activity = 2;
  s.activity_since = ago(20);
  EXPECT_EQ(session_status_line(s, kNow).status, "done 20s");
  // The session is still done since 20 s ago. The alert is older, so the count moves to 40 s as
  // the word changes to "alert".
  s.pending_alert = Session::PendingAlert{"Build finished", ago(40)};
  EXPECT_EQ(session_status_line(s, kNow).status, "alert 40s");
  EXPECT_EQ(session_status_line(s, kNow).alert_message, "Build finished");
  EXPECT_EQ(session_status_since(s), ago(40));

  // Nothing printed yet: starting, whatever else is pending.
  s.last_output_at.reset();
  // The alert and the done activity are both still set, which shows that missing output outranks
  // them.
  EXPECT_EQ(session_status_line(s, kNow).status, "starting");
}

TEST(SessionStatus, NoticesAndTheTransportComeFirst) {
  Session s = terminal_session();
  s.is_ssh = true;
  s.ssh = SshSessionInfo{};
  // This notice has a title but no detail, so the summary has nothing to add beyond the status
  // word.
  s.tracked_target = session::session_notice(session::NoticeKind::Ssh, "Connecting", std::nullopt, false);
  SessionSummary connecting = session_status_line(s, kNow);
  EXPECT_EQ(connecting.status, "connecting");
  EXPECT_FALSE(connecting.notice) << "a connecting notice without detail is the status itself";

  // A failure with a detail splits up: its tone gives the word "failed", its detail becomes the
  // notice text, and the notice's own detail stays empty so that the sentence is not shown twice.
  s.tracked_target = session::status_notice_new(session::NoticeKind::Ssh, session::NoticeTone::Failure,
                                                "Couldn't sign in", "The server refused the key.", false);
  const SessionSummary failed = session_status_line(s, kNow);
  EXPECT_EQ(failed.status, "failed");
  EXPECT_EQ(failed.status_tone, status_tone::kFailed);
  ASSERT_TRUE(failed.notice);
  EXPECT_EQ(failed.notice->text, "The server refused the key.");
  EXPECT_FALSE(failed.notice->detail);

  Session browser(SessionId{2});
  browser.kind = SessionKind::Browser;
  browser.display_title = "docs";
  const SessionSummary page = session_status_line(browser, kNow);
  EXPECT_EQ(page.title, "docs");
  EXPECT_FALSE(page.status);
}

TEST(SessionStatus, ProgressReportsByState) {
  using State = vt::Progress::State;
  struct Case {
    vt::Progress progress;
    std::optional<std::string> text;
    std::uint8_t tone;
  };
  // A normal state shows its percent alone and nothing when the percent is unknown, while paused
  // and error carry a word of their own. In the rows without text the tone is a filler that is not
  // compared.
  const Case cases[] = {
      {{State::paused, 40}, "paused · 40%", status_tone::kWants},
      {{State::error, std::nullopt}, "failed", status_tone::kFailed},
      {{State::normal, 7}, "7%", status_tone::kActive},
      {{State::normal, std::nullopt}, std::nullopt, 0},
      {{State::indeterminate, std::nullopt}, std::nullopt, 0},
  };
  Session s = terminal_session();
  for (const Case& c : cases) {
    s.progress = c.progress;
    const auto progress = session_status_line(s, kNow).progress;
    // The assertion guards the dereference of c.text below, and the printed state number tells
    // which row failed.
    ASSERT_EQ(progress.has_value(), c.text.has_value()) << static_cast<int>(c.progress.state);
    if (progress) {
      EXPECT_EQ(progress->text, *c.text);
      EXPECT_EQ(progress->tone, c.tone);
    }
  }
}

TEST(SessionStatus, RowTextsByTheFirstRuleThatHolds) {
  constexpr bool Y = true;
  constexpr bool N = false;
  const auto row = [](bool asks, bool failed, bool alert, std::uint8_t activity, bool muted,
                      std::optional<base::Instant> since) {
    // Filled by position, so the arguments follow the field order of SessionRowStatus. Swapping
    // two of its bool fields would still compile and change what the rows mean.
    return SessionRowStatus{asks, failed, alert, activity, muted, since};
  };
  struct Case {
    SessionRowStatus row;
    std::string text;
  };
  // Rows with several flags set fix the order: asks over failed, failed over alert, alert over
  // done. Working shows no time even with a start 600 s ago, and a start 9 s ahead reads as 0s.
  const Case cases[] = {
      {row(N, N, N, 0, N, std::nullopt), ""},
      {row(N, N, N, 1, N, ago(600)), "working"},
      {row(N, N, N, 2, N, ago(75)), "done 1m 15s"},
      {row(N, N, N, 2, N, std::nullopt), "done"},
      {row(N, N, Y, 2, N, ago(5)), "alert 5s"},
      {row(Y, Y, Y, 0, N, std::nullopt), "asks"},
      {row(N, Y, Y, 0, N, ago(7)), "failed 7s"},
      {row(N, N, N, 0, Y, std::nullopt), "muted"},
      {row(N, Y, N, 0, Y, std::nullopt), "failed \u00b7 muted"},
      {row(N, N, N, 2, Y, base::Instant{kNow.seconds + 9, 0}), "done 0s \u00b7 muted"},
  };
  for (const Case& c : cases) EXPECT_EQ(session_status_text(c.row, kNow), c.text) << c.text;
}

TEST(SessionStatus, RowStatusOfASession) {
  Session s = terminal_session();
  s.activity = 2;
  s.activity_since = ago(30);
  s.muted = true;
  EXPECT_EQ(session_status_text(session_row_status(s, false, false, std::nullopt), kNow), "done 30s · muted");
  // The alert's own time, 50 s ago, is reported here and not the 30 s of the finished activity.
  EXPECT_EQ(session_status_text(session_row_status(s, false, true, ago(50)), kNow), "alert 50s · muted");
  EXPECT_EQ(session_status_text(session_row_status(s, true, true, ago(50)), kNow), "asks · muted");
  // A failure tone alone is enough for "failed". The text has no age although an alert time is
  // passed in, so that time is not borrowed for the failure.
  s.tracked_target = session::SessionNotice{};
  s.tracked_target->tone = session::NoticeTone::Failure;
  EXPECT_EQ(session_status_text(session_row_status(s, false, true, ago(50)), kNow), "failed · muted");
}

}  // namespace
}  // namespace vexa::app
