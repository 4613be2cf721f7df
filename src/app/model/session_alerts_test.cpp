// The alert decision over the facts it reads, the summary of a batch of notifications and the
// system notification built from it.
#include "app/model/session_alerts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::app {
namespace {

using terminal::DesktopNotification;

// One row of the decision table; the name is printed when the row fails.
struct DecisionCase {
  const char* name;
  AlertFacts facts;
  std::optional<AlertChoice> expected;
};

// A bare bell with the four facts that alert_by_recency reads; notified stays false, so a case
// about a program's own notification must set it.
AlertFacts facts(bool sees_window, bool recently, bool away, bool desktop = true) {
  AlertFacts f;
  f.bell = true;
  f.sees_window = sees_window;
  f.alerted_recently = recently;
  f.notifications_when_away = away;
  f.desktop = desktop;
  return f;
}

TEST(AlertDecision, Table) {
  // The fields in order are in_app_toast, system_toast, bell and is_new; the expected choices in
  // the table below use the same order.
  const AlertChoice in_app_bell{true, false, true, true};
  AlertFacts seen = facts(true, false, true);
  seen.sees_session = true;
  AlertFacts muted = facts(true, false, true);
  muted.muted = true;
  AlertFacts quiet = facts(true, false, true);
  quiet.bell = false;
  // Desktop mode is off here, which is what makes the bell an echo that is dropped altogether; the
  // two copies that follow each change one fact to get past that check.
  AlertFacts echo = facts(false, false, true, false);
  echo.bell_soon_after_notification = true;
  AlertFacts echo_desktop = echo;
  echo_desktop.desktop = true;
  AlertFacts echo_notified = echo;
  echo_notified.notified = true;
  AlertFacts waiting_away = facts(false, false, true);
  waiting_away.notice_waiting = true;
  // Alerted recently with the window in view: the in-app toast is chosen first and then withdrawn
  // for the waiting notice. The expected value is therefore an empty AlertChoice, not nullopt.
  AlertFacts waiting_seen = facts(true, true, true);
  waiting_seen.notice_waiting = true;
  // Differs from waiting_away by notified alone, which shows that a waiting notice holds back bare
  // bells but not new notifications.
  AlertFacts waiting_notified = waiting_away;
  waiting_notified.notified = true;
  const std::vector<DecisionCase> cases = {
      {"nothing arrived", quiet, std::nullopt},
      {"the user sees the session", seen, std::nullopt},
      {"muted", muted, std::nullopt},
      {"bell right after a notification, off the desktop", echo, std::nullopt},
      // A bell never puts its bare words over the program's own.
      {"the same on the desktop: no toast over the notification", echo_desktop,
       AlertChoice{false, false, false, true}},
      {"bell while a notice waits, away", waiting_away, AlertChoice{false, false, false, true}},
      {"bell while a notice waits, window seen", waiting_seen, AlertChoice{}},
      {"a new notification while one waits", waiting_notified, AlertChoice{false, true, false, true}},
      {"with a notification of its own", echo_notified, AlertChoice{false, true, false, true}},
      {"new, window seen", facts(true, false, false), in_app_bell},
      {"new, away, notifications on", facts(false, false, true), AlertChoice{false, true, false, true}},
      {"new, away, notifications off: the desktop beeps", facts(false, false, false),
       AlertChoice{false, false, true, true}},
      {"new, away, notifications off, not the desktop", facts(false, false, false, false),
       AlertChoice{false, false, false, true}},
      {"again, window seen: toast only", facts(true, true, true), AlertChoice{true, false, false, false}},
      {"again, away, notifications on", facts(false, true, true), AlertChoice{false, true, false, false}},
      {"again, away, notifications off: nothing", facts(false, true, false), AlertChoice{}},
  };
  // The comparison is between optionals, so a row expecting AlertChoice{} fails if the decision
  // returns none.
  for (const DecisionCase& c : cases) EXPECT_EQ(decide_alert(c.facts), c.expected) << c.name;
}

TEST(NotificationSummary, CommonTitleAndDistinctTexts) {
  // One notification (OSC 777 ; notify ; Build ; done): its title heads the toast, its body is
  // the text.
  const std::vector<DesktopNotification> one = {{"Build", "done", 0}};
  EXPECT_EQ(summarize_notifications(one), (NotificationSummary{"Build", "done"}));
  // The subtitle "Build" differs from the body "done", so the heading carries it after the tab
  // title.
  EXPECT_EQ(toast_heading(alert_toast("shell", summarize_notifications(one), 7)),
            "shell \u2014 Build");
  // " Build " matches the others once trimmed, so the title is still shared, and the second "done"
  // is dropped from the joined text.
  const std::vector<DesktopNotification> same_title = {
      {"Build", "done", 0}, {" Build ", "failed", 0}, {"Build", "done", 0}};
  EXPECT_EQ(summarize_notifications(same_title),
            (NotificationSummary{"Build", "done \u00b7 failed"}));
  // Without a shared title each notification says its body, else its title.
  const std::vector<DesktopNotification> mixed = {
      {"Build", " ", 0}, {"Tests", "other", 0}, {"", "x", 0}};
  EXPECT_EQ(summarize_notifications(mixed),
            (NotificationSummary{std::nullopt, "Build \u00b7 other \u00b7 x"}));
  // Both titles and bodies trim to nothing, so no text is collected and both fields stay unset
  // rather than holding empty strings.
  const std::vector<DesktopNotification> blank = {{"  ", std::nullopt, 0}, {"", " ", 0}};
  EXPECT_EQ(summarize_notifications(blank), NotificationSummary{});
  // An empty batch must not count as sharing a title: there is no title to read.
  EXPECT_EQ(summarize_notifications({}), NotificationSummary{});
}

TEST(AlertToast, TextsFallBackAndAreCut) {
  // Subtitle the common title, body the joined texts; the heading shows both.
  const ToastRequest both = alert_toast("shell", {"Build", "done \u00b7 failed"}, 7);
  EXPECT_EQ(both, (ToastRequest{"shell", "Build", "done \u00b7 failed", 7}));
  EXPECT_EQ(toast_heading(both), "shell \u2014 Build");
  // Without joined texts the subtitle moves into the body; the heading does not repeat it.
  const ToastRequest moved = alert_toast("shell", {"Build", std::nullopt}, 7);
  EXPECT_EQ(moved, (ToastRequest{"shell", "", "Build", 7}));
  // The move left the subtitle empty, so the heading is the tab title alone.
  EXPECT_EQ(toast_heading(moved), "shell");
  // Nothing to say and no tab title.
  EXPECT_EQ(alert_toast("  ", {}, 7), (ToastRequest{"vexa", "", "New terminal activity", 7}));

  // Longer than the 128 characters allowed for a title; it serves as both tab title and common
  // title, so both cuts are checked.
  const std::string long_title(200, 'T');
  std::string long_body;
  // Each of these characters takes two bytes in UTF-8, so a cut at 4096 characters leaves 8192
  // bytes; a limit counted in bytes would leave half of that.
  for (int i = 0; i < 5000; ++i) long_body += "\u00e9";
  const ToastRequest cut = alert_toast(long_title, {long_title, long_body}, 1);
  EXPECT_EQ(cut.title.size(), 128u);
  EXPECT_EQ(cut.subtitle.size(), 128u);
  EXPECT_EQ(cut.body.size(), 4096u * 2) << "characters are counted, not bytes";
}

TEST(LimitChars, CountsCharactersAndTrims) {
  // The accented letter is two bytes but counts once, so two characters reach past it to the "t".
  EXPECT_EQ(limit_chars("\u00e9t\u00e9 ", 2), "\u00e9t");
  EXPECT_EQ(limit_chars("  ab", 3), "a") << "cut first, then trimmed";
  // The cut keeps "ab" and one space, and trimming then removes the space.
  EXPECT_EQ(limit_chars("ab  cd", 3), "ab");
  // The limit exceeds the two characters present, so the whole text is taken; U+3000 is white
  // space too, and nothing remains.
  EXPECT_EQ(limit_chars("\u3000 ", 5), "");
}

}  // namespace
}  // namespace vexa::app
