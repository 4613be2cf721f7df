/*
 * Drives a real AppCore through its public calls, with a fake clock, window and platform in place
 * of the real ones. Tests set the clock, send batches of events and then read what tick() answers
 * or what the fakes recorded. Frame times count from the instant at which the fixture was built.
 * The last test, present only when NDEBUG is not defined, checks that a call from a second thread
 * ends the process.
 */
#include "app/app_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>
#include <thread>
#include <vector>

#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_ui_waker.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/app_action.h"
#include "base/fake_time_source.h"

namespace vexa::base {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Instant;
// elsewhere failures would not use it.
void PrintTo(const Instant& at, std::ostream* os) { *os << at.seconds << "s+" << at.nanos << "ns"; }
}  // namespace vexa::base

namespace vexa::app {
namespace {

using base::Duration;
using base::Instant;

Duration ms(std::uint64_t n) { return Duration::from_millis(n); }

// The raw platform_ is taken before the unique_ptr is moved away, and it stays usable only while
// app_ keeps the platform alive. app_ is an optional because its parts are built in the
// constructor body.
class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    auto platform = std::make_unique<FakePlatformServices>();
    platform_ = platform.get();
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    app_.emplace(std::move(parts));
    start_ = time_->monotonic_now();
  }

  Instant at(std::uint64_t millis) const { return start_ + ms(millis); }
  void set_time(std::uint64_t millis) { time_->set_monotonic(at(millis)); }
  bool handle(std::vector<AppEvent> events) { return app_->handle_events(std::move(events)); }

  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  FakePlatformServices* platform_ = nullptr;
  std::optional<AppCore> app_;
  Instant start_;
};

// Frame requests run the frame step at once when a frame interval has passed since the last
// frame, else the tick answers the end of that interval and runs it there.
TEST_F(AppTest, FrameRequestsArePacedThroughTheTickDeadline) {
  EXPECT_EQ(app_->tick(at(0)), std::nullopt) << "nothing pending";

  set_time(0);
  handle({AppEvent::RequestFrame{}});
  EXPECT_EQ(app_->tick(at(0)), std::nullopt) << "the first frame runs at once";

  set_time(5);
  handle({AppEvent::RequestFrame{}});
  // The frame ran at 0 and the interval is 16 ms, so the request at 5 waits until 16.
  EXPECT_EQ(app_->tick(at(10)), at(16));

  set_time(12);
  handle({AppEvent::RequestFrame{}, AppEvent::RequestFrame{}});
  EXPECT_EQ(app_->tick(at(15)), at(16)) << "more requests keep the one deadline";

  // The fake clock still reads 12 here, so the frame's time comes from tick()'s argument: 17 + 16
  // gives the 33 below.
  EXPECT_EQ(app_->tick(at(17)), std::nullopt) << "served late, at 17";
  set_time(20);
  handle({AppEvent::RequestFrame{}});
  EXPECT_EQ(app_->tick(at(20)), at(33)) << "paced from the frame that ran at 17";

  set_time(50);
  handle({AppEvent::RequestFrame{}});
  EXPECT_EQ(app_->tick(at(50)), std::nullopt)
      << "after a quiet interval it runs at once, the overdue frame with it";
  set_time(66);
  handle({AppEvent::RequestFrame{}});
  EXPECT_EQ(app_->tick(at(66)), std::nullopt) << "exactly one interval later";
}

// The loop ends after a batch holding Quit; every event of that batch is still handled, those
// before the Quit included.
TEST_F(AppTest, QuitEndsTheLoopAfterItsBatch) {
  set_time(0);
  EXPECT_FALSE(handle({AppEvent::RequestFrame{}}));
  set_time(5);
  EXPECT_TRUE(handle({AppEvent::RequestFrame{}, AppEvent::Quit{QuitReason::SessionEnding}}));
  EXPECT_EQ(app_->tick(at(5)), at(16)) << "the request before the Quit was handled";

  set_time(40);
  app_->tick(at(40));
  // True tells the loop to stop. The empty batch after it gives false, so the answer belongs to
  // one batch and is not remembered.
  EXPECT_TRUE(handle({AppEvent::Quit{}}));
  EXPECT_FALSE(handle({}));
}

TEST_F(AppTest, RedrawMarksAskForOneRedrawPerBatch) {
  EXPECT_FALSE(handle({AppEvent::RequestFrame{}}));
  EXPECT_EQ(window_->redraw_requests, 0) << "nothing marked";
  app_->redraw_if_dirty(true);
  EXPECT_EQ(window_->redraw_requests, 1);

  app_->redraw(Redraw::now());
  EXPECT_EQ(window_->redraw_requests, 2);
  handle({AppEvent::RequestFrame{}, AppEvent::RequestFrame{}});
  EXPECT_EQ(window_->redraw_requests, 3);
  // Passing false adds no mark, yet the count rises to 4, so an earlier mark still stands after
  // its redraw was requested.
  app_->redraw_if_dirty(false);
  EXPECT_EQ(window_->redraw_requests, 4);
}

TEST_F(AppTest, ActionsAreCarriedOut) {
  EXPECT_FALSE(app_->perform_action(AppAction::None{}));
  EXPECT_TRUE(platform_->opened_urls.empty());

  // The fake records the address even when it refuses it, so the test sees both the attempt and
  // the false result.
  platform_->accept_urls = false;
  EXPECT_FALSE(app_->perform_action(AppAction::OpenUrl{"https://example.org/a?b=c"}));
  EXPECT_EQ(platform_->opened_urls, std::vector<std::string>{"https://example.org/a?b=c"});
}

#ifndef NDEBUG
TEST_F(AppTest, CallsFromAnotherThreadStopTheProgramInDebugBuilds) {
  // This style runs the test afresh in a child process instead of only forking, which matters
  // because the statement starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([this] { app_->tick(at(0)); }).join(), "^App used off the UI thread\n$");
}
#endif

}  // namespace
}  // namespace vexa::app
