// The notifier wakes once per burst and delivers a wake raised before its waker existed.
#include "session/output_notifier.h"

#include <gtest/gtest.h>

namespace vexa::session {
namespace {

struct CountingWaker : OutputWaker {
  int wakes = 0;
  void wake() override { ++wakes; }
  void wake_session(std::uint64_t) override {}
};

TEST(OutputNotifier, OneWakePerBurstUntilTheConsumerClearsTheFlag) {
  OutputNotifier notifier;
  auto waker = std::make_shared<CountingWaker>();
  notifier.set_waker(waker);
  EXPECT_EQ(waker->wakes, 0);  // nothing was pending
  const OutputNotifier clone = notifier;
  notifier.notify();
  clone.notify();
  EXPECT_EQ(waker->wakes, 1);
  notifier.clear_pending();
  clone.notify();
  EXPECT_EQ(waker->wakes, 2);
}

TEST(OutputNotifier, AWakeRaisedBeforeTheWakerIsDeliveredAtInstallation) {
  OutputNotifier notifier;
  notifier.notify();
  auto waker = std::make_shared<CountingWaker>();
  notifier.set_waker(waker);
  EXPECT_EQ(waker->wakes, 1);
  notifier.notify();
  EXPECT_EQ(waker->wakes, 1);
}

}  // namespace
}  // namespace vexa::session
