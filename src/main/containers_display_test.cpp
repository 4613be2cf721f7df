// The Containers page in the real window with a real Podman machine: the machine is created from
// the Machine tab; a container made from outside shows, starts from its row's menu, opens its
// shell in a tab (what is typed there runs in the container) and its logs in another; a stopped
// container's details page and the New Container and Build Image forms open over the page; a
// container made on the New Container form serves a web page on a loopback port until it is
// removed from its row's menu; quitting with the machine set to stop on exit ends the program at
// once, and the machine stops after it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/launcher.h"
#include "app/model/settings.h"
#include "base/testing/commands.h"
#include "base/testing/loopback.h"
#include "base/testing/peer_missing.h"
#include "containers/testing/podman_service.h"
#include "host/machine/machine_session.h"
#include "host/machine/testing/machine_fixture.h"
#include "host/testing/app_window.h"
#include "render/ui_palette.h"

namespace vexa::main {
namespace {

using host::machine::testing::MachineFixture;
using host::testing::Screenshot;

class ContainersDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    if (!fixture_.failure().empty()) VEXA_PEER_MISSING() << fixture_.failure();
  }
  void TearDown() override {
    if (vexa_) vexa_->stop(std::chrono::seconds(20));
  }

  // The program shares the fixture's HOME, data and runtime folders, so it finds its machine.
  void open_page(const std::string& settings = host::testing::kBlackTheme) {
    ASSERT_TRUE(
        launch(VEXA_APPLET_DEMO,
               {"HOME=" + fixture_.home().string(), "SHELL=/bin/sh",
                "VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(app::Applet::Containers))},
               settings))
        << vexa_->take_err();
  }
  // A container from the registry's busybox, made but not started; its id.
  std::string make_container(const std::string& name, const std::vector<std::string>& command) {
    auto session = host::machine::machine_session();
    if (!session) return {};
    containers::ContainerSpec spec = containers::testing::busybox(command);
    spec.image = std::string(host::machine::testing::kRegistryBusybox);
    spec.name = name;
    const auto reference = containers::ImageReference::parse(spec.image);
    if (!reference || !(*session)->session.pull_image(*reference, {})) return {};
    auto container = (*session)->session.create_container(spec);
    return container ? container->id() : std::string();
  }
  void type(const std::string& text) { AppWindow::type(text, 30); }
  // Whether the container runs, as the engine says.
  bool running(const std::string& id) {
    auto session = host::machine::machine_session();
    if (!session) return false;
    auto container = (*session)->session.open_container(id);
    if (!container) return false;
    auto inspect = container->inspect(false);
    return inspect && inspect->running;
  }
  bool file_in_container(const std::string& id, const std::string& path) {
    return succeeds_in_container(id, {"test", "-e", path});
  }
  // Whether the command, run in the container, exits with 0.
  bool succeeds_in_container(const std::string& id, std::vector<std::string> argv) {
    auto session = host::machine::machine_session();
    if (!session) return false;
    auto container = (*session)->session.open_container(id);
    if (!container) return false;
    auto done =
        container->exec({std::move(argv), {}, std::nullopt, std::nullopt}, base::Duration{10, 0});
    if (!done) return false;
    const auto* exited = std::get_if<containers::process_status::Exited>(&done->status);
    return exited != nullptr && exited->code == 0;
  }
  // Accent pixels within [x0, x1) x [y0, y1): the focused row's frame, a primary button.
  int accent_in(const Screenshot& shot, int x0, int y0, int x1, int y1) const {
    const render::Rgba accent =
        render::build_ui_palette(app::Settings::defaults(true).appearance(), true).accent.rgba;
    const auto byte = [](float c) { return static_cast<int>(c * 255.0f + 0.5f); };
    return shot.count_in(
        x0, y0, x1, y1,
        host::testing::near_color(byte(accent.r), byte(accent.g), byte(accent.b), 8));
  }
  // A row of the page's list has the keyboard focus: its frame is drawn in the accent.
  bool row_focused(const Screenshot& shot) const {
    return accent_in(shot, 130, 180, 1150, 720) > 1000;
  }
  // Down focuses the first row once the page has read the machine and lists it; until then
  // it finds no row.
  bool focus_first_row() {
    return wait_until(
        [&] {
          key("Down");
          return row_focused(screenshot());
        },
        std::chrono::seconds(60));
  }
  // Runs the keys, then waits for the screen to change from what it showed before them.
  bool keys_change_screen(const std::vector<std::string>& keys) {
    const Screenshot before = screenshot();
    for (const std::string& k : keys) key(k);
    return wait_for_screen([&](const Screenshot& now) { return now.rgb != before.rgb; }, std::chrono::seconds(20));
  }
  // Clicks there, then waits for what the click changed to be drawn: the next click's target is
  // found in what the window shows.
  void click_and_settle(int x, int y) {
    const Screenshot before = screenshot();
    click(x, y);
    wait_for_screen([&](const Screenshot& now) { return now.rgb != before.rgb; },
                    std::chrono::seconds(20));
    wait_for_still_screen();
  }

  // The container of that name, as the engine lists it.
  std::optional<containers::ContainerSummary> listed(const std::string& name) {
    auto session = host::machine::machine_session();
    if (!session) return std::nullopt;
    auto all = (*session)->session.list_containers(true);
    if (!all) return std::nullopt;
    for (const containers::ContainerSummary& container : *all) {
      if (container.name == name) return container;
    }
    return std::nullopt;
  }
  // An image whose own command serves /srv over HTTP on port 8080, built from the registry's
  // busybox; the busybox name is then removed, so it is the only named image on the machine.
  bool make_httpd_image() {
    auto session = host::machine::machine_session();
    if (!session) return false;
    const auto reference = containers::ImageReference::parse(std::string(host::machine::testing::kRegistryBusybox));
    if (!reference || !(*session)->session.pull_image(*reference, {})) return false;
    const auto context = fixture_.home() / "httpd-context";
    std::filesystem::create_directories(context);
    std::ofstream(context / "Dockerfile") << "FROM " << host::machine::testing::kRegistryBusybox
                                          << "\nRUN mkdir /srv && echo served-from-the-box > /srv/index.html"
                                          << "\nCMD [\"httpd\", \"-f\", \"-p\", \"8080\", \"-h\", \"/srv\"]\n";
    containers::BuildRequest build;
    build.context = context;
    build.tag = "localhost/httpd-box:1";
    if (!(*session)->session.build_image(build, {})) return false;
    return (*session)->session.delete_image(host::machine::testing::kRegistryBusybox, false).has_value();
  }

  MachineFixture fixture_;
};

TEST_F(ContainersDisplayTest, TheMachineIsCreatedFromTheMachineTab) {
  open_page();
  wait_for_still_screen();
  keep_screenshot("containers_page_no_machine");
  // The Machine tab is the last; Ctrl+Page Down steps through the tabs.
  for (int i = 0; i < 4; ++i) key("ctrl+Next");
  // Its footer starts with Create Machine, in the accent, once the page has found no machine
  // (the other tabs start with a plain Refresh).
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) {
    return accent_in(now, 145, 750, 225, 775) > 1000;
  })) << "Create Machine was never offered";
  keep_screenshot("machine_tab_not_created");
  ASSERT_FALSE(MachineFixture::machine_running());
  // "Create Machine" is the footer's first button.
  click(219, 762);
  EXPECT_TRUE(wait_until([] { return MachineFixture::machine_running(); }, std::chrono::seconds(60)))
      << "the machine did not start";
  // Create Machine gives way to the running machine's buttons.
  wait_for_screen([&](const Screenshot& now) { return accent_in(now, 145, 750, 225, 775) == 0; });
  wait_for_still_screen();
  keep_screenshot("machine_tab_running");
}

TEST_F(ContainersDisplayTest, AContainerIsStartedAndItsShellAndLogsOpenInTabs) {
  ASSERT_TRUE(fixture_.create_machine());
  const std::string id = make_container("idle-box", {"sh", "-c", "echo logged-by-the-container; exec sleep infinity"});
  ASSERT_FALSE(id.empty());
  // The machine stays on after the program, so quitting at the end waits for the tabs alone.
  open_page(std::string(host::testing::kBlackTheme) + "[containers]\nkeep-running=true\n");
  // Once the page has read the machine, Down focuses the container's row and its menu (Logs,
  // Details, Start, Delete) starts it.
  ASSERT_TRUE(focus_first_row()) << "the container was never listed";
  keep_screenshot("containers_page");
  const auto first_row = [](const Screenshot& shot) { return shot.pixels_in(141, 197, 1139, 269); };
  const std::string created_row = first_row(screenshot());
  bool started = false;
  for (int attempt = 0; attempt < 10 && !started; ++attempt) {
    for (const char* k : {"shift+F10", "Down", "Down", "Down", "Return"}) key(k);
    started = wait_until([&] { return running(id); }, std::chrono::seconds(6));
  }
  ASSERT_TRUE(started) << "Start ran on the machine";
  // Enter opens the shell of a container the page shows running: once it has read the machine
  // again, the row says "Up" where it said "Created". Before that Enter would open the details.
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) {
    return row_focused(now) && first_row(now) != created_row;
  })) << "the page never showed the container running";
  keep_screenshot("containers_page_running");

  // Enter on a running container opens its shell; what is typed waits in the tab until the
  // shell runs.
  key("Return");
  type("touch /tmp/typed-in-vexa");
  key("Return");
  EXPECT_TRUE(wait_until([&] { return file_in_container(id, "/tmp/typed-in-vexa"); }, std::chrono::seconds(60)))
      << "what is typed in the shell tab runs in the container";
  type("echo shell in the container; echo $$ > /tmp/shell-pid");
  key("Return");
  wait_for_still_screen();
  keep_screenshot("container_shell_tab");

  // Back on the Containers tab, the row's menu opens the logs.
  key("ctrl+shift+Tab");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) { return row_focused(now); }))
      << "the page never came back";
  EXPECT_TRUE(keys_change_screen({"shift+F10", "Down", "Down", "Return"}));
  wait_for_still_screen();
  keep_screenshot("container_logs_tab");

  // With the shell and the logs open, quitting ends the program within 2 s, and the shell in
  // the container ends with it.
  ASSERT_TRUE(file_in_container(id, "/tmp/shell-pid"));
  const auto took = quit_through_question();
  ASSERT_TRUE(took.has_value()) << "still running";
  EXPECT_LT(*took, std::chrono::milliseconds(2000));
  EXPECT_TRUE(wait_until([&] {
    return succeeds_in_container(id, {"sh", "-c", "! test -e /proc/$(cat /tmp/shell-pid)"});
  })) << "the container's shell outlived the program";
}

// With the machine set to stop on exit, quitting ends the program within 2 s all the same; the
// container (busybox as its first process takes no SIGTERM: 10 s) and the machine stop after it.
TEST_F(ContainersDisplayTest, QuittingWithStopOnExitEndsAtOnceAndTheMachineStopsAfter) {
  ASSERT_TRUE(fixture_.create_machine());
  const auto started = fixture_.start_busybox();
  ASSERT_TRUE(started) << started.error();
  open_page();
  // The page lists the container once the program has joined the machine.
  ASSERT_TRUE(focus_first_row()) << "the container was never listed";
  const auto took = quit_through_question();
  ASSERT_TRUE(took.has_value()) << "still running";
  EXPECT_LT(*took, std::chrono::milliseconds(2000));
  EXPECT_TRUE(
      wait_until([] { return !MachineFixture::machine_running(); }, std::chrono::seconds(60)))
      << "the machine was left running";
  // The machine, started again, tells that the container stopped with it.
  EXPECT_FALSE(running(*started));
}

TEST_F(ContainersDisplayTest, DetailsAndTheFormsOpenOverThePage) {
  ASSERT_TRUE(fixture_.create_machine());
  ASSERT_FALSE(make_container("stopped-box", {"true"}).empty());
  open_page();
  ASSERT_TRUE(focus_first_row()) << "the container was never listed";
  // Enter on a stopped container's row opens its details.
  ASSERT_TRUE(keys_change_screen({"Return"}));
  wait_for_still_screen();
  keep_screenshot("container_details");
  // The keys are handled in order: the details close and the page's footer letters act.
  key("Escape");

  // The footer's New Container ("n") and, on the Images tab, Build Image ("b").
  EXPECT_TRUE(keys_change_screen({"n"}));
  wait_for_still_screen();
  keep_screenshot("new_container_form");
  keys_change_screen({"Escape", "ctrl+Next"});
  wait_for_still_screen();
  keep_screenshot("images_tab");
  EXPECT_TRUE(keys_change_screen({"b"}));
  wait_for_still_screen();
  keep_screenshot("build_image_form");
}

TEST_F(ContainersDisplayTest, ANewContainerServesOnLoopbackUntilDeleted) {
  ASSERT_TRUE(fixture_.create_machine());
  ASSERT_TRUE(make_httpd_image());
  const std::string port = std::to_string(test_support::free_port());
  open_page();
  // The page has read the machine once the header's right shows it running, in the accent.
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) {
    return accent_in(now, 1040, 55, 1145, 80) > 40;
  })) << "the page never read the machine";
  // The footer's New Container; the form's image is the machine's only named image.
  ASSERT_TRUE(keys_change_screen({"n"}));
  wait_for_still_screen();
  // General: the form starts in the name, so it is typed at once (its first letter is Create's
  // key letter); then Runs stepped to the image's own command.
  type("cache-box");
  key("Down");
  key("Right");
  keep_screenshot("new_container_general");
  // Access: Ports offers Add, which opens the port editor.
  click_and_settle(400, 182);
  click_and_settle(570, 240);
  keys_change_screen({"Down", "Return"});
  wait_for_still_screen();
  // The port editor: container port, protocol, host port, listens on (this computer only); then
  // its Add and the form's Create.
  click(570, 182);
  type("8080");
  click(570, 298);
  type(port);
  keep_screenshot("new_container_port");
  click_and_settle(165, 762);
  keep_screenshot("new_container_filled");
  click(180, 762);

  ASSERT_TRUE(wait_until([&] { return listed("cache-box").has_value(); }, std::chrono::seconds(60)))
      << "Create made the container";
  const std::string url = "http://127.0.0.1:" + port + "/";
  std::string served;
  wait_until(
      [&] {
        served = test_support::run_command("curl -s --max-time 2 " + url);
        return served.find("served-from-the-box") != std::string::npos;
      },
      std::chrono::seconds(60));
  EXPECT_NE(served.find("served-from-the-box"), std::string::npos) << served;
  const auto container = listed("cache-box");
  ASSERT_TRUE(container);
  ASSERT_EQ(container->ports.size(), 1u);
  EXPECT_EQ(container->ports[0].host_address, "127.0.0.1");
  EXPECT_EQ(container->ports[0].host_port, std::stoi(port));
  // The page lists the new container, focused, once it has read the machine again.
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) { return row_focused(now); }))
      << "the new row never showed";
  wait_for_still_screen();
  keep_screenshot("new_container_running");

  // Removed from its row's menu, as a user does: the row's menu button (the new row is the
  // first), Delete (the menu's last entry), then the question's Delete ("d").
  const Screenshot listed_page = screenshot();
  click(1137, 273);
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) { return now.rgb != listed_page.rgb; }, std::chrono::seconds(10)))
      << "the row's menu opened";
  wait_for_still_screen();
  keep_screenshot("new_container_row_menu");
  key("End");
  EXPECT_TRUE(keys_change_screen({"Return"}));
  wait_for_still_screen();
  keep_screenshot("delete_container_question");
  key("d");
  EXPECT_TRUE(wait_until([&] { return !listed("cache-box").has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(test_support::run_command("curl -s --max-time 2 " + url + " || echo refused"), "refused\n");
}

}  // namespace
}  // namespace vexa::main
