#include "host/event_pump.h"

#include "app/fakes/fake_window_event_handler.h"
#include "app/fakes/fake_window_handle.h"

#include <gtest/gtest.h>

namespace vexa::host {
namespace {

using app::FakeWindowEventHandler;
using app::WindowEvent;
using Call = FakeWindowEventHandler::Call;

WindowEvent resized(uint32_t w) { return WindowEvent::Resized{w, 1}; }

class EventPumpTest : public ::testing::Test {
 protected:
  void install() { pump_.install(driver_, std::make_shared<app::FakeWindowHandle>()); }
  FakeWindowEventHandler driver_;
  EventPump pump_;
};

TEST_F(EventPumpTest, EventsRaisedDuringACallFollowItInOrder) {
  install();
  int depth = 0;
  driver_.during_event = [&](const WindowEvent& e) {
    if (e == resized(1)) {
      // The application causes two events synchronously: they must wait for this call.
      pump_.push_event(resized(2));
      pump_.push_event(resized(3));
      EXPECT_EQ(driver_.events.size(), 1u);
      ++depth;
    }
  };
  pump_.push_event(resized(1));
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(driver_.events, (std::vector<WindowEvent>{resized(1), resized(2), resized(3)}));
  EXPECT_FALSE(pump_.busy());
}

TEST_F(EventPumpTest, QuitDropsTheRestOfTheQueue) {
  install();
  driver_.quit_on_event = 2;  // the second of the three queued below
  driver_.during_event = [&](const WindowEvent& e) {
    if (e == resized(1)) {
      for (uint32_t w = 2; w <= 4; ++w) pump_.push_event(resized(w));
    }
  };
  pump_.push_event(resized(1));
  EXPECT_EQ(driver_.events, (std::vector<WindowEvent>{resized(1), resized(2), resized(3)}));
  EXPECT_TRUE(pump_.quit_requested());
  // Nothing reaches the driver after the quit.
  const size_t calls = driver_.calls.size();
  pump_.woken();
  EXPECT_EQ(driver_.calls.size(), calls);
}

// A wake that arrives while a driver call runs must not be lost: it is handled once the call
// returns, even though nothing else will wake the loop again.
TEST_F(EventPumpTest, WakeDuringADriverCallIsHandledAfterIt) {
  install();
  driver_.during_event = [&](const WindowEvent&) {
    pump_.woken();
    pump_.woken();
  };
  pump_.push_event(resized(1));
  const auto woken = std::count(driver_.calls.begin(), driver_.calls.end(), Call::Woken);
  EXPECT_EQ(woken, 1);
  const auto at = [&](Call c) { return std::find(driver_.calls.begin(), driver_.calls.end(), c); };
  EXPECT_GT(at(Call::Woken), at(Call::WindowEvent));
}

TEST_F(EventPumpTest, ForeignDragRequestIsDroppedAsNotAccepted) {
  install();
  driver_.drag_request = std::make_unique<app::DragRequest>();
  pump_.tick();
  ASSERT_EQ(driver_.drags_finished.size(), 1u);
  EXPECT_FALSE(driver_.drags_finished[0].first);
}

// Events and wakes from before the driver wait for it and follow its resumed call; after detach
// they go nowhere.
TEST_F(EventPumpTest, WithoutADriverNothingIsCalled) {
  driver_.deadline = base::Instant{5, 0};
  pump_.push_event(resized(1));
  pump_.push_event(WindowEvent::Focused{true});
  pump_.woken();
  EXPECT_FALSE(pump_.tick().has_value());
  EXPECT_EQ(pump_.drag_over({}, std::nullopt), app::DropAnswer::Refuse);
  EXPECT_TRUE(driver_.calls.empty());
  install();
  EXPECT_EQ(driver_.calls, (std::vector<Call>{Call::Resumed, Call::WindowEvent, Call::WindowEvent,
                                               Call::TakeDragRequest, Call::Woken, Call::TakeDragRequest}));
  ASSERT_EQ(driver_.events.size(), 2u);
  EXPECT_EQ(driver_.events[0], resized(1));
  EXPECT_EQ(pump_.tick(), (base::Instant{5, 0}));
  pump_.detach();
  pump_.push_event(resized(2));
  EXPECT_EQ(driver_.events.size(), 2u);
}

TEST_F(EventPumpTest, ResumedCanEndTheLoop) {
  driver_.quit_on_resumed = true;
  install();
  EXPECT_TRUE(pump_.quit_requested());
  EXPECT_EQ(driver_.calls, (std::vector<Call>{Call::Resumed}));
}

}  // namespace
}  // namespace vexa::host
