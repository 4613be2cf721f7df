// The port forwards and known hosts pages in the real window on an X server, against a real sshd
// on loopback under a temporary HOME: a forward started from the keyboard asks the host-key
// question in a dialog, carries curl's request once trusted, stops and starts again, and opens
// in a browser tab; the known hosts page, opened from the servers page's footer button by Tab
// and Return or by its key letter, shows an entry, forgets it after its question and adds one
// typed by the user. Each change is checked where it lands: curl, and ssh-keygen -F. And the
// program itself with a forward started at launch, whose server stops: coming back to the
// window finds the dead link, and the forward waits for the server.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/model/settings.h"
#include "base/testing/commands.h"
#include "base/testing/loopback.h"
#include "base/testing/temp_dir.h"
#include "base/unique_fd.h"
#include "host/testing/app_window.h"
#include "render/ui_palette.h"
#include "ssh_client/ssh_target.h"
#include "ssh_client/testing/http_server.h"
#include "ssh_client/testing/sshd.h"

namespace vexa::main {
namespace {

using host::testing::near_color;

class ForwardPagesDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running()) << server_.log();
    write(".bashrc", "PS1='$ '\n");
    write(".ssh/config", server_.config_entry("box"));
    std::ofstream(site_dir_.path() / "hello.txt") << "hello in the window\n";
  }
  void write(const std::filesystem::path& relative, const std::string& text) {
    std::filesystem::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative) << text;
  }
  void start(int applet) {
    ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"VEXA_TEST_APPLET=" + std::to_string(applet)})) << vexa_->take_err();
  }
  // The page's surface colour covers less of the screen while a dialog's scrim dims it.
  int surface_pixels() const {
    const terminal::Rgb8 surface =
        render::build_ui_palette(app::Settings::defaults(true).appearance(), true).surface.rgb;
    return screenshot().count(near_color(surface.r, surface.g, surface.b, 1));
  }
  // A dialog's scrim dims the page's card around the dialog's own box.
  bool wait_for_dialog(int page_pixels) const {
    return wait_until([&] { return std::abs(surface_pixels() - page_pixels) > page_pixels / 10; });
  }
  std::string fetch(std::uint16_t port) {
    return test_support::run_command("curl -s --max-time 5 http://127.0.0.1:" + std::to_string(port) + "/hello.txt");
  }
  std::string keygen_finds(const std::string& host) {
    return test_support::run_command("ssh-keygen -F '" + host + "' -f " + (dir_ / ".ssh" / "known_hosts").string() +
                                     " 2>/dev/null");
  }
  std::string server_host() const { return "[127.0.0.1]:" + std::to_string(server_.port()); }
  // A connection through the forward to the web server, left open: its request never ends.
  base::UniqueFd held_connection(std::uint16_t port) const {
    base::UniqueFd fd = test_support::connect_loopback(port);
    const std::string start = "GET /hello.txt HTTP/1.1\r\n";
    if (!fd || ::send(fd.get(), start.data(), start.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(start.size()) ||
        !wait_until([&] { return test_support::connected_to(site_.port()); })) {
      return {};
    }
    return fd;
  }

  test_support::Sshd server_;
  test_support::TempDir site_dir_;
  test_support::HttpServer site_{site_dir_.path()};
};

TEST_F(ForwardPagesDisplayTest, AForwardStartsAfterItsHostKeyQuestionAndOpensInTheBrowser) {
  write(".ssh/known_hosts", "");
  const std::uint16_t port = test_support::free_port();
  // One saved local forward to the web server, as the form stores it.
  write("config/vexa/ssh-forwards.db", "1\t" + std::to_string(ssh_client::server_id_of("box")) + "\tlocal\t" +
                                                 std::to_string(port) + "\t127.0.0.1\t" +
                                                 std::to_string(site_.port()) + "\tsite\t0\n");
  start(4);
  int page = 0;
  ASSERT_TRUE(wait_until([&] { return (page = surface_pixels()) > 20'000; }));
  key("Down");
  keep_screenshot("forwards_page");
  key("Return");  // starts the focused forward
  const bool asked = wait_for_dialog(page);
  keep_screenshot("forwards_host_key_question");
  ASSERT_TRUE(asked) << "the host-key question never showed";
  EXPECT_EQ(keygen_finds(server_host()), "") << "nothing is trusted before the answer";
  key("Return");  // Trust
  ASSERT_TRUE(wait_until([&] { return fetch(port) == "hello in the window\n"; })) << "the forward never carried curl";
  EXPECT_NE(keygen_finds(server_host()).find("ssh-ed25519"), std::string::npos);
  keep_screenshot("forwards_running");

  key("Return");  // stops it
  EXPECT_TRUE(wait_until([&] { return !test_support::connectable(port); }));
  key("Return");  // starts it again: the key is trusted now, nothing asks
  ASSERT_TRUE(wait_until([&] { return fetch(port) == "hello in the window\n"; }));

  key("shift+F10");  // the row's menu: Stop, Open in Browser, ...
  key("Down");
  key("Down");
  key("Return");
  // The browser tab takes the window from the page.
  EXPECT_TRUE(wait_until([&] { return surface_pixels() < page / 2; })) << "the page stayed over the browser tab";
  keep_screenshot("forwards_open_in_browser");
}

// A saved forward marked to start at launch, in the program as a user starts it, with a
// connection held open through it and the client's default keepalives (90 s to a dead link):
// its server's processes stop, the user goes to another window and comes back, and within the
// activation probe's bound the forward lets go of its port to wait for the server; once the
// server goes on, the forward carries requests again.
TEST_F(ForwardPagesDisplayTest, AForwardOnAStoppedServerWaitsToReconnectSoonAfterTheWindowIsActivated) {
  write(".ssh/known_hosts", server_.known_hosts_line() + "\n");
  const std::uint16_t port = test_support::free_port();
  write("config/vexa/ssh-forwards.db", "1\t" + std::to_string(ssh_client::server_id_of("box")) + "\tlocal\t" +
                                                 std::to_string(port) + "\t127.0.0.1\t" +
                                                 std::to_string(site_.port()) + "\tsite\t1\n");
  ASSERT_TRUE(launch(VEXA_PROGRAM)) << vexa_->take_err();
  ASSERT_TRUE(wait_until([&] { return fetch(port) == "hello in the window\n"; })) << "the forward never came up";
  const base::UniqueFd held = held_connection(port);
  ASSERT_TRUE(held) << "no connection through the forward reached the web server";

  host::testing::BackgroundChild elsewhere({host::testing::program_path("xmessage"), "elsewhere"},
                                           display_.environment());
  const std::string other_window = display_.wait_for_window("xmessage");
  ASSERT_FALSE(other_window.empty()) << elsewhere.take_err();
  xdotool({"windowactivate", "--sync", other_window});
  server_.pause(true);
  const auto activated = std::chrono::steady_clock::now();
  xdotool({"windowactivate", "--sync", window_});
  const bool waiting = wait_until([&] { return !test_support::listening_on(port); }, std::chrono::seconds(10));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - activated).count();
  ASSERT_TRUE(waiting) << "the forward still listened " << seconds << " s after the activation";

  server_.resume();
  EXPECT_TRUE(wait_until([&] { return fetch(port) == "hello in the window\n"; }, std::chrono::seconds(60)))
      << "the forward did not come back";
}

// The way from the servers page to its footer button: Tab then Return, or the key letter, each
// as the first keys pressed on the page.
struct WayIn {
  const char* name;
  std::vector<std::string> keys;
};

class KnownHostsDisplayTest : public ForwardPagesDisplayTest, public ::testing::WithParamInterface<WayIn> {};

TEST_P(KnownHostsDisplayTest, KnownHostsAreInspectedForgottenAndAdded) {
  write(".ssh/known_hosts", server_.known_hosts_line() + "\n");
  start(1);  // the servers page, whose footer opens the known hosts page
  ASSERT_TRUE(wait_until([&] { return surface_pixels() > 20'000; }));
  keep_screenshot(std::string("servers_page_known_hosts_button_") + GetParam().name);
  const host::testing::Screenshot servers = screenshot();
  for (const std::string& k : GetParam().keys) key(k);
  // The known hosts page has taken the servers page's place once the screen changed and holds.
  ASSERT_TRUE(wait_for_screen(
      [&](const host::testing::Screenshot& now) { return now.rgb != servers.rgb; }));
  wait_for_still_screen();
  int page = 0;
  ASSERT_TRUE(wait_until([&] { return (page = surface_pixels()) > 20'000; }));
  key("Down");
  keep_screenshot(std::string("known_hosts_page_") + GetParam().name);
  key("shift+F10");  // the row's menu: Info, Forget
  key("Down");
  key("Down");
  key("Return");
  const bool asked = wait_for_dialog(page);
  keep_screenshot("known_hosts_forget_question");
  ASSERT_TRUE(asked) << "the forget question never showed (the servers page's row took the keys?)";
  key("Return");
  EXPECT_TRUE(wait_until([&] { return keygen_finds(server_host()).empty(); }))
      << "the entry was not forgotten";

  key("Tab");  // the footer's Add
  key("Return");  // the keys are handled in order: what is typed goes into the form
  type("added.test " + server_.host_public_key());
  keep_screenshot("known_hosts_add");
  key("Return");  // Save, the form's default
  EXPECT_TRUE(wait_until([&] { return keygen_finds("added.test").find("ssh-ed25519") != std::string::npos; }));
  key("Down");    // the page lists the file again as the form closes
  key("Return");  // the added entry's page
  wait_for_still_screen();
  keep_screenshot("known_host_entry");
}

INSTANTIATE_TEST_SUITE_P(FooterButton, KnownHostsDisplayTest,
                         ::testing::Values(WayIn{"tab_return", {"Tab", "Return"}}, WayIn{"key_letter", {"k"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexa::main
