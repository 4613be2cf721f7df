// The alert memory on its own: what a session's history adds to the alert facts, the toasts
// it has shown, and the gaps between bells.
#include "app/alert_state.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

using base::Duration;
using base::Instant;

constexpr SessionId kFirst{1};
constexpr SessionId kSecond{2};
const Instant kStart{100, 0};

Instant at(std::uint64_t ms) { return kStart + Duration::from_millis(ms); }

AlertFacts bell() {
  AlertFacts facts;
  facts.bell = true;
  return facts;
}

AlertFacts notification() {
  AlertFacts facts;
  facts.notified = true;
  return facts;
}

// A bell within a second of the same session's notification counts as part of it; the given
// facts pass through.
TEST(AlertStateTest, ABellSoonAfterANotificationOfTheSameSession) {
  AlertState alerts;
  EXPECT_FALSE(alerts.recall(kFirst, at(0), bell()).bell_soon_after_notification)
      << "no notification yet";
  const AlertFacts noted = alerts.recall(kFirst, at(0), notification());
  EXPECT_TRUE(noted.notified);
  EXPECT_FALSE(noted.bell_soon_after_notification);

  EXPECT_TRUE(alerts.recall(kFirst, at(999), bell()).bell_soon_after_notification);
  EXPECT_FALSE(alerts.recall(kSecond, at(999), bell()).bell_soon_after_notification)
      << "another session's notification";
  EXPECT_FALSE(alerts.recall(kFirst, at(1000), bell()).bell_soon_after_notification);

  alerts.recall(kFirst, at(5000), notification());
  EXPECT_TRUE(alerts.recall(kFirst, at(5500), bell()).bell_soon_after_notification)
      << "measured from the latest notification";
}

// A session that alerted stays alerted for 30 s; it is asked only of alerts the user does not
// already see, of sessions not muted.
TEST(AlertStateTest, TheAlertMemoryLastsThirtySeconds) {
  AlertState alerts;
  EXPECT_FALSE(alerts.recall(kFirst, at(0), bell()).alerted_recently);
  alerts.alerted(kFirst, at(0));
  EXPECT_TRUE(alerts.recall(kFirst, at(29'999), bell()).alerted_recently);
  EXPECT_TRUE(alerts.recall(kFirst, at(29'999), notification()).alerted_recently);
  EXPECT_FALSE(alerts.recall(kSecond, at(29'999), bell()).alerted_recently);

  AlertFacts seen = bell();
  seen.sees_session = true;
  EXPECT_FALSE(alerts.recall(kFirst, at(10), seen).alerted_recently);
  AlertFacts muted = bell();
  muted.muted = true;
  EXPECT_FALSE(alerts.recall(kFirst, at(10), muted).alerted_recently);
  EXPECT_FALSE(alerts.recall(kFirst, at(10), AlertFacts{}).alerted_recently) << "nothing came";

  EXPECT_FALSE(alerts.recall(kFirst, at(30'000), bell()).alerted_recently);
}

TEST(AlertStateTest, ToastsAreForgottenOnce) {
  AlertState alerts;
  EXPECT_FALSE(alerts.forget_toasts(kFirst));
  alerts.toast_shown(kFirst);
  alerts.toast_shown(kFirst);
  EXPECT_FALSE(alerts.forget_toasts(kSecond));
  EXPECT_TRUE(alerts.forget_toasts(kFirst));
  EXPECT_FALSE(alerts.forget_toasts(kFirst));
}

// Bells are at least 0.2 s apart, 1.6 s when they vibrate, measured from the last one rung.
TEST(AlertStateTest, BellsKeepTheirGap) {
  AlertState alerts;
  EXPECT_TRUE(alerts.bell_due(at(0), true)) << "the first bell";
  alerts.bell_rang(at(0));
  const struct {
    std::uint64_t ms;
    bool vibration;
    bool due;
  } cases[] = {{199, false, false}, {200, false, true},  {1599, true, false},
               {1600, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(alerts.bell_due(at(c.ms), c.vibration), c.due) << c.ms << " ms";
  }
  alerts.bell_rang(at(1000));
  EXPECT_FALSE(alerts.bell_due(at(1100), false));
}

}  // namespace
}  // namespace vexa::app
