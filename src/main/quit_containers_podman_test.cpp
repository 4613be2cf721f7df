// Quitting the App over the real container machine: with the machine set to stop when vexa
// closes, the quit question names the running container it stops, from the Containers page's
// listing while the page is open and from a listing of the machine once it is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/app_core.h"
#include "app/containers/containers_page.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/page_record.h"
#include "app/pages/prompt_dialog.h"
#include "base/testing/peer_missing.h"
#include "host/machine/container_service.h"
#include "host/machine/machine_session.h"
#include "host/machine/testing/machine_fixture.h"
#include "render/testing/recording_backend.h"

namespace vexa::main {
namespace {

using host::machine::testing::MachineFixture;

// Fixture that runs the App on a fake window, clock and renderer but with the real container
// service. What the machine answers reaches the App only when serve_until drains its event queue,
// so a test that needs an answer has to wait through that helper.
class QuitContainersPodmanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fixture_.failure().empty()) VEXA_PEER_MISSING() << fixture_.failure();
    auto platform = std::make_unique<app::FakePlatformServices>();
    // A factory, not a finished service: the two posters are arguments, so the service is built
    // when the factory is called with them.
    platform->containers = [](machine::JobPoster post, machine::EngineChangePoster changed) {
      return host::machine::container_service_new(std::move(post), std::move(changed));
    };
    app::AppParts parts = app::fake_app_parts(time_, window_, std::move(platform));
    const render::UiPalette palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    // Drawing goes to a recording backend. The renderer takes its size from the fake window and
    // shares the fake clock, and the same palette is also given to the parts.
    parts.renderer = std::make_unique<render::Renderer>(std::make_unique<render::testing::RecordingBackend>(),
                                                        window_->size.width, window_->size.height, 1.0,
                                                        base::clock_new(time_), palette);
    parts.palette = palette;
    app_.emplace(std::move(parts));
    app_->open_initial_session(app::fake_shell_request());
  }
  // Hands the App what the machine posted until the condition holds; the fake clock stands
  // still, so the quit's listing has all the time it takes here.
  bool serve_until(const std::function<bool()>& done) {
    // The deadline is on the real clock, because time_ never advances here and a deadline on it
    // would never pass. Each round drains events before testing the condition, so a state reached
    // by the latest event is seen at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      app_->handle_events(app::drain_app_events(app_->sender()));
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // With no prompt the placeholder makes the searches below fail with readable text instead of
  // dereferencing null.
  std::string asked() const { return app_->prompt() != nullptr ? app_->prompt()->body : "<none>"; }

  // Members are destroyed in reverse order, so the App goes before the window, the clock and the
  // machine fixture it was using.
  MachineFixture fixture_;
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<app::FakeWindowHandle> window_ = std::make_shared<app::FakeWindowHandle>();
  std::optional<app::AppCore> app_;
};

TEST_F(QuitContainersPodmanTest, TheQuitQuestionNamesTheRunningContainer) {
  ASSERT_TRUE(fixture_.create_machine());
  const auto started = fixture_.start_busybox();
  ASSERT_TRUE(started) << started.error();
  auto session = host::machine::machine_session();
  ASSERT_TRUE(session);
  const auto container = (*session)->session.open_container(*started);
  ASSERT_TRUE(container);
  // The expected sentence uses the name the machine reports for the container.
  const auto inspect = container->inspect(false);
  ASSERT_TRUE(inspect);
  const std::string stopped = "The container " + inspect->name + " is running; it will be stopped.";

  app::LaunchRequest request;
  request.applet = app::Applet::Containers;
  ASSERT_TRUE(app_->launch(request));
  // The current page may be absent or of another type, and its snapshot may still be null or
  // empty, so each is checked before the listing counts as arrived.
  ASSERT_TRUE(serve_until([&] {
    const app::PageRecord* record = app_->current_page();
    const auto* page = record != nullptr ? dynamic_cast<const app::ContainersPage*>(record->page.get()) : nullptr;
    return page != nullptr && page->snapshot() != nullptr && !page->snapshot()->containers.empty();
  })) << "the page never listed the container";
  // The question is read straight after the refusal, with no events served in between: the open
  // page already holds the listing.
  EXPECT_FALSE(app_->request_quit());
  EXPECT_NE(asked().find(stopped), std::string::npos) << asked();
  ASSERT_TRUE(app_->run_pending_prompt());

  ASSERT_TRUE(app_->perform_action(app::AppAction::ClosePage{}));
  // With the page closed the quit is refused again, but now the question may come only after
  // events are served, hence the wait.
  EXPECT_FALSE(app_->request_quit());
  ASSERT_TRUE(serve_until([&] { return app_->prompt() != nullptr; })) << "the question never came";
  EXPECT_NE(asked().find(stopped), std::string::npos) << asked();
}

}  // namespace
}  // namespace vexa::main
