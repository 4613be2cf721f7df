#include "main/driver.h"

#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_ui_waker.h"
#include "app/fakes/fake_window_handle.h"
#include "base/fake_time_source.h"
#include "render/testing/recording_backend.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vexa::main {
namespace {

class DriverTest : public ::testing::Test {
 protected:
  Driver make(Driver::StartApp start) {
    return Driver(clock_, sender_,
                  [this](std::shared_ptr<app::WindowHandle>, const asio::any_io_executor&) {
                    ++platforms_made_;
                    return std::make_unique<app::FakePlatformServices>();
                  },
                  std::move(start));
  }

  base::Clock clock_ = base::clock_new(std::make_shared<base::FakeTimeSource>());
  std::shared_ptr<app::FakeUiWaker> waker_ = std::make_shared<app::FakeUiWaker>();
  app::AppEventSender sender_{waker_};
  std::shared_ptr<app::FakeWindowHandle> window_ = std::make_shared<app::FakeWindowHandle>();
  int platforms_made_ = 0;
};

TEST_F(DriverTest, FailedStartEndsTheLoopAndLeavesEverythingAnsweredWithoutApp) {
  int attempts = 0;
  Driver driver = make([&](app::StartupArguments) -> std::expected<std::unique_ptr<app::App>, std::string> {
    ++attempts;
    return std::unexpected(std::string("no surface"));
  });
  EXPECT_TRUE(driver.resumed(window_));  // desktop: the loop ends, without a message
  EXPECT_FALSE(driver.has_app());
  EXPECT_EQ(window_->redraw_requests, 0);
  EXPECT_FALSE(driver.window_event(app::WindowEvent::CloseRequested{}));
  EXPECT_FALSE(driver.tick().has_value());
  EXPECT_EQ(driver.drag_over({}, std::nullopt), app::DropAnswer::Refuse);
  // Without an App, queued events are dropped but a quit among them still ends the loop.
  app::push_app_event(sender_, app::AppEvent::RequestFrame{});
  EXPECT_FALSE(driver.woken());
  app::push_app_event(sender_, app::AppEvent::RequestFrame{});
  app::push_app_event(sender_, app::AppEvent::Quit{});
  EXPECT_TRUE(driver.woken());
  // A later resume tries again, with new platform services.
  driver.resumed(window_);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(platforms_made_, 2);
}

TEST_F(DriverTest, StartedAppGetsEventsTicksAndCloses) {
  window_->surface = [](const app::SurfaceRequest&) {
    return std::make_unique<render::testing::RecordingBackend>();
  };
  Driver driver = make(app::start_app);
  EXPECT_FALSE(driver.resumed(window_));
  ASSERT_TRUE(driver.has_app());
  EXPECT_GE(window_->redraw_requests, 1);  // the first paint follows
  EXPECT_FALSE(driver.resumed(window_));   // a second resume keeps the App
  EXPECT_EQ(platforms_made_, 1);
  app::push_app_event(sender_, app::AppEvent::Quit{});
  EXPECT_TRUE(driver.woken());
  EXPECT_FALSE(driver.woken());  // an empty queue asks for nothing
  // The close asks first: the loop goes on.
  EXPECT_FALSE(driver.window_event(app::WindowEvent::CloseRequested{}));
}

// Frames wait for the window manager's maximise: a maximised resize ends the wait, and so does
// the bound when the window never becomes maximised.
TEST_F(DriverTest, FirstFrameWaitsForTheMaximisedWindowWithinABound) {
  auto time = std::make_shared<base::FakeTimeSource>();
  clock_ = base::clock_new(time);
  render::testing::RecordingBackend* backend = nullptr;
  window_->surface = [&](const app::SurfaceRequest&) {
    auto made = std::make_unique<render::testing::RecordingBackend>();
    backend = made.get();
    return made;
  };
  const auto frames = [&] {
    return std::count_if(backend->log.begin(), backend->log.end(),
                         [](const std::string& line) { return line.starts_with("render "); });
  };
  for (const bool maximise : {true, false}) {
    SCOPED_TRACE(maximise ? "maximised" : "never maximised");
    window_->maximized = false;
    Driver driver = make(app::start_app);
    ASSERT_FALSE(driver.resumed(window_));
    backend->log.clear();
    driver.window_event(app::WindowEvent::Paint{});
    const std::optional<base::Instant> due = driver.tick();
    driver.window_event(app::WindowEvent::Paint{});
    EXPECT_EQ(frames(), 0);
    ASSERT_TRUE(due.has_value());
    EXPECT_LE(*due, base::clock_now(clock_) + Driver::kStartupHold);
    if (maximise) {
      window_->maximized = true;
      driver.window_event(app::WindowEvent::Resized{1024, 700});
    } else {
      time->advance(Driver::kStartupHold);
      driver.tick();
    }
    driver.window_event(app::WindowEvent::Paint{});
    EXPECT_EQ(frames(), 1);
  }
}

}  // namespace
}  // namespace vexa::main
