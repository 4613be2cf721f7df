// Start-up against a real sshd on loopback: a forward saved to start at launch is listening once
// the App has started.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_ui_waker.h"
#include "app/fakes/fake_window_handle.h"
#include "app/start_app.h"
#include "base/fake_time_source.h"
#include "base/runtime_thread.h"
#include "render/testing/recording_backend.h"
#include "ssh_client/testing/http_server.h"
#include "ssh_client/testing/sshd.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "base/testing/wait_until.h"
#include "transport/forward_service.h"

namespace vexa::app {
namespace {

using namespace std::chrono_literals;

TEST(StartAppSsh, AForwardSavedToStartAtLaunchListensOnceTheAppHasStarted) {
  test_support::Sshd server;
  ASSERT_TRUE(server.running()) << server.log();
  test_support::TempDir home;
  home.write(".ssh/config", server.config_entry("box"));
  home.write(".ssh/known_hosts", server.known_hosts_line() + "\n");
  const test_support::ScopedEnv home_env("HOME", home.path().c_str());

  test_support::TempDir settings;
  const std::uint16_t port = test_support::free_port();
  {
    transport::ForwardService saved(settings.path() / "ssh-forwards.db", nullptr);
    const transport::SavedForward forward{0, ssh_client::server_id_of("box"), transport::ForwardKind::Local, port,
                                          transport::ForwardDestination{"127.0.0.1", server.port()}, "", true};
    ASSERT_TRUE(saved.save_forward(forward));
  }

  auto platform = std::make_unique<FakePlatformServices>();
  platform->preferences_file = settings.path() / "vexa.ini";
  auto window = std::make_shared<FakeWindowHandle>();
  window->surface = [](const SurfaceRequest&) { return std::make_unique<render::testing::RecordingBackend>(); };
  auto started = start_app({base::clock_new(std::make_shared<base::FakeTimeSource>()),
                            window, std::move(platform), AppEventSender{std::make_shared<FakeUiWaker>()}});
  ASSERT_TRUE(started) << started.error();

  EXPECT_TRUE(test_support::wait_until([&] { return test_support::connectable(port); }, 30s, 20ms));

  // Its worker ends with the forward, before the process does.
  auto& forwards = (*started)->ssh_services()->forwards();
  if (auto listed = forwards.list_forwards(); listed && !listed->empty()) {
    (void)forwards.stop_forward(listed->front().id);
  }
  started->reset();
  EXPECT_TRUE(base::wait_for_runtime_threads(30s));
}

}  // namespace
}  // namespace vexa::app
