// The Containers page in the real window with a real Podman machine: the page shows a
// container made from outside, starts it from its row's menu, opens its shell in a tab (what is
// typed there runs in the container) and its logs in another.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/launcher.h"
#include "containers/testing/podman_service.h"
#include "host/machine/machine_session.h"
#include "host/machine/testing/machine_fixture.h"
#include "host/testing/child_process.h"
#include "host/testing/screenshot.h"
#include "host/testing/test_display.h"

namespace vexa::main {
namespace {

using host::testing::BackgroundChild;
using host::testing::program_path;
using host::testing::Screenshot;
using host::testing::TestDisplay;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(60);

bool wait_until(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

class ContainersDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fixture_.failure().empty()) GTEST_SKIP() << fixture_.failure();
    ASSERT_TRUE(fixture_.create_machine());
    auto session = host::machine::machine_session();
    ASSERT_TRUE(session);
    containers::ContainerSpec spec =
        containers::testing::busybox({"sh", "-c", "echo logged-by-the-container; exec sleep infinity"});
    spec.image = std::string(host::machine::testing::kRegistryBusybox);
    spec.name = "idle-box";
    const auto reference = containers::ImageReference::parse(spec.image);
    ASSERT_TRUE(reference && (*session)->session.pull_image(*reference, {}));
    auto container = (*session)->session.create_container(spec);
    ASSERT_TRUE(container) << containers::describe(container.error());
    id_ = container->id();

    const std::filesystem::path home = fixture_.home();
    std::filesystem::create_directories(home / "config" / "vexa");
    std::ofstream(home / "config" / "vexa" / "vexa.ini") << "[theme]\npreset=Black\n";
    vexa_ = std::make_unique<BackgroundChild>(
        std::vector<std::string>{VEXA_APPLET_DEMO},
        display_.environment({"XDG_CONFIG_HOME=" + (home / "config").string(), "SHELL=/bin/sh", "VEXA_SCALE",
                               "VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(app::Applet::Containers))}));
    window_ = display_.wait_for_window("vexa");
    ASSERT_FALSE(window_.empty()) << vexa_->take_err();
    xdotool({"windowactivate", "--sync", window_});
  }
  void TearDown() override {
    if (vexa_) vexa_->stop(std::chrono::seconds(20));
  }

  std::string xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), program_path("xdotool"));
    return display_.run(args).out;
  }
  void key(const std::string& keys) {
    xdotool({"key", "--clearmodifiers", keys});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  void type(const std::string& text) { xdotool({"type", "--delay", "30", text}); }
  Screenshot screenshot() { return host::testing::take_screenshot(display_); }
  // Whether the container runs, as the engine says.
  bool running() {
    auto session = host::machine::machine_session();
    if (!session) return false;
    auto container = (*session)->session.open_container(id_);
    if (!container) return false;
    auto inspect = container->inspect(false);
    return inspect && inspect->running;
  }
  bool file_in_container(const std::string& path) {
    auto session = host::machine::machine_session();
    if (!session) return false;
    auto container = (*session)->session.open_container(id_);
    if (!container) return false;
    auto done = container->exec({{"test", "-e", path}, {}, std::nullopt, std::nullopt}, base::Duration{10, 0});
    if (!done) return false;
    const auto* exited = std::get_if<containers::process_status::Exited>(&done->status);
    return exited != nullptr && exited->code == 0;
  }

  host::machine::testing::MachineFixture fixture_;
  TestDisplay display_;
  std::unique_ptr<BackgroundChild> vexa_;
  std::string window_;
  std::string id_;
};

TEST_F(ContainersDisplayTest, AContainerIsStartedAndItsShellAndLogsOpenInTabs) {
  // Once the page has read the machine, Down focuses the container's row and its menu (Logs,
  // Details, Start, Delete) starts it. Until the row is there the keys do nothing.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  host::testing::save_screenshot(display_, "containers_page");
  bool started = false;
  for (int attempt = 0; attempt < 10 && !started; ++attempt) {
    key("Escape");
    key("Down");
    key("shift+F10");
    key("Down");
    key("Down");
    key("Down");
    key("Return");
    const auto until = Clock::now() + std::chrono::seconds(6);
    while (!started && Clock::now() < until) {
      started = running();
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  ASSERT_TRUE(started) << "Start ran on the machine";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  host::testing::save_screenshot(display_, "containers_page_running");

  // Enter on a running container opens its shell.
  key("Return");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  type("touch /tmp/typed-in-vexa");
  key("Return");
  EXPECT_TRUE(wait_until([&] { return file_in_container("/tmp/typed-in-vexa"); }))
      << "what is typed in the shell tab runs in the container";
  type("echo shell in the container");
  key("Return");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  host::testing::save_screenshot(display_, "container_shell_tab");

  // Back on the Containers tab, the row's menu opens the logs.
  key("ctrl+shift+Tab");
  const Screenshot before = screenshot();
  key("shift+F10");
  key("Down");
  key("Down");
  key("Return");
  EXPECT_TRUE(wait_until([&] { return screenshot().rgb != before.rgb; }));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  host::testing::save_screenshot(display_, "container_logs_tab");
}

}  // namespace
}  // namespace vexa::main
