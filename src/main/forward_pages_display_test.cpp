// The port forwards and known hosts pages in the real window on an X server, against a real sshd
// on loopback under a temporary HOME: a forward started from the keyboard asks the host-key
// question in a dialog, carries curl's request once trusted, stops and starts again, and opens
// in a browser tab; the known hosts page shows an entry, forgets it after its question and adds
// one typed by the user. Each change is checked where it lands: curl, and ssh-keygen -F.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/settings.h"
#include "base/testing/commands.h"
#include "base/testing/temp_dir.h"
#include "host/testing/child_process.h"
#include "host/testing/screenshot.h"
#include "host/testing/test_display.h"
#include "render/ui_palette.h"
#include "ssh_client/ssh_target.h"
#include "ssh_client/testing/http_server.h"
#include "ssh_client/testing/sshd.h"

namespace vexa::main {
namespace {

using host::testing::BackgroundChild;
using host::testing::near_color;
using host::testing::program_path;
using host::testing::Screenshot;
using host::testing::TestDisplay;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(30);

class ForwardPagesDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running()) << server_.log();
    std::filesystem::create_directories(home_.path() / "config" / "vexa");
    std::ofstream(home_.path() / "config" / "vexa" / "vexa.ini") << "[theme]\npreset=Black\n";
    home_.write(".bashrc", "PS1='$ '\n");
    home_.write(".ssh/config", server_.config_entry("box"));
    std::ofstream(site_dir_.path() / "hello.txt") << "hello in the window\n";
  }
  void TearDown() override {
    if (vexa_) vexa_->stop(std::chrono::seconds(10));
  }
  void start(int applet) {
    vexa_ = std::make_unique<BackgroundChild>(
        std::vector<std::string>{VEXA_APPLET_DEMO},
        display_.environment({"XDG_CONFIG_HOME=" + (home_.path() / "config").string(),
                              "HOME=" + home_.path().string(), "SHELL=/bin/bash", "VEXA_SCALE",
                              "VEXA_TEST_APPLET=" + std::to_string(applet)}));
    window_ = display_.wait_for_window("vexa");
    ASSERT_FALSE(window_.empty()) << vexa_->take_err();
    xdotool({"windowactivate", "--sync", window_});
  }
  std::string xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), program_path("xdotool"));
    return display_.run(args).out;
  }
  void key(const std::string& keys) { xdotool({"key", "--clearmodifiers", keys}); }
  void type(const std::string& text) { xdotool({"type", "--delay", "5", text}); }
  bool eventually(const std::function<bool()>& check) {
    for (const auto deadline = Clock::now() + kDeadline; Clock::now() < deadline;) {
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The page's surface colour covers less of the screen while a dialog's scrim dims it.
  int surface_pixels() {
    const terminal::Rgb8 surface =
        render::build_ui_palette(app::Settings::defaults(true).appearance(), true).surface.rgb;
    return host::testing::take_screenshot(display_).count(near_color(surface.r, surface.g, surface.b, 1));
  }
  // A dialog's scrim dims the page's card around the dialog's own box.
  bool wait_for_dialog(int page_pixels) {
    return eventually([&] { return std::abs(surface_pixels() - page_pixels) > page_pixels / 10; });
  }
  std::string fetch(std::uint16_t port) {
    return test_support::run_command("curl -s --max-time 5 http://127.0.0.1:" + std::to_string(port) + "/hello.txt");
  }
  std::string keygen_finds(const std::string& host) {
    return test_support::run_command("ssh-keygen -F '" + host + "' -f " +
                                     (home_.path() / ".ssh" / "known_hosts").string() + " 2>/dev/null");
  }
  std::string server_host() const { return "[127.0.0.1]:" + std::to_string(server_.port()); }

  test_support::Sshd server_;
  test_support::TempDir site_dir_;
  test_support::HttpServer site_{site_dir_.path()};
  test_support::TempDir home_;
  TestDisplay display_;
  std::unique_ptr<BackgroundChild> vexa_;
  std::string window_;
};

TEST_F(ForwardPagesDisplayTest, AForwardStartsAfterItsHostKeyQuestionAndOpensInTheBrowser) {
  home_.write(".ssh/known_hosts", "");
  const std::uint16_t port = test_support::free_port();
  // One saved local forward to the web server, as the form stores it.
  home_.write("config/vexa/ssh-forwards.db", "1\t" + std::to_string(ssh_client::server_id_of("box")) + "\tlocal\t" +
                                                 std::to_string(port) + "\t127.0.0.1\t" +
                                                 std::to_string(site_.port()) + "\tsite\t0\n");
  start(4);
  int page = 0;
  ASSERT_TRUE(eventually([&] { return (page = surface_pixels()) > 20'000; }));
  key("Down");
  host::testing::save_screenshot(display_, "forwards_page");
  key("Return");  // starts the focused forward
  const bool asked = wait_for_dialog(page);
  host::testing::save_screenshot(display_, "forwards_host_key_question");
  ASSERT_TRUE(asked) << "the host-key question never showed";
  EXPECT_EQ(keygen_finds(server_host()), "") << "nothing is trusted before the answer";
  key("Return");  // Trust
  ASSERT_TRUE(eventually([&] { return fetch(port) == "hello in the window\n"; })) << "the forward never carried curl";
  EXPECT_NE(keygen_finds(server_host()).find("ssh-ed25519"), std::string::npos);
  host::testing::save_screenshot(display_, "forwards_running");

  key("Return");  // stops it
  EXPECT_TRUE(eventually([&] { return !test_support::connectable(port); }));
  key("Return");  // starts it again: the key is trusted now, nothing asks
  ASSERT_TRUE(eventually([&] { return fetch(port) == "hello in the window\n"; }));

  key("shift+F10");  // the row's menu: Stop, Open in Browser, ...
  key("Down");
  key("Down");
  key("Return");
  // The browser tab takes the window from the page.
  EXPECT_TRUE(eventually([&] { return surface_pixels() < page / 2; })) << "the page stayed over the browser tab";
  host::testing::save_screenshot(display_, "forwards_open_in_browser");
}

TEST_F(ForwardPagesDisplayTest, KnownHostsAreInspectedForgottenAndAdded) {
  home_.write(".ssh/known_hosts", server_.known_hosts_line() + "\n");
  start(2);
  int page = 0;
  ASSERT_TRUE(eventually([&] { return (page = surface_pixels()) > 20'000; }));
  key("Down");
  host::testing::save_screenshot(display_, "known_hosts_page");
  key("shift+F10");  // the row's menu: Info, Forget
  key("Down");
  key("Down");
  key("Return");
  const bool asked = wait_for_dialog(page);
  host::testing::save_screenshot(display_, "known_hosts_forget_question");
  ASSERT_TRUE(asked) << "the forget question never showed";
  key("Return");
  EXPECT_TRUE(eventually([&] { return keygen_finds(server_host()).empty(); })) << "the entry was not forgotten";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  key("Tab");  // the footer's Add
  key("Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  type("added.test " + server_.host_public_key());
  host::testing::save_screenshot(display_, "known_hosts_add");
  key("Return");  // Save, the form's default
  EXPECT_TRUE(eventually([&] { return keygen_finds("added.test").find("ssh-ed25519") != std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  key("Down");
  key("Return");  // the added entry's page
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  host::testing::save_screenshot(display_, "known_host_entry");
}

}  // namespace
}  // namespace vexa::main
