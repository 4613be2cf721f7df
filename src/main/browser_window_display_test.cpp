// A browser tab in the real window: the address typed into its bar is loaded, and the bar's
// buttons, reached by Tab from the field, go back; the tab's menu hides the bar. Each page has
// a colour of its own. The page's own menu copies, cuts and pastes. The browser settings page
// saves into the settings file and clears the browser's data.
#include "app/model/launcher.h"
#include "base/testing/loopback.h"
#include "base/unique_fd.h"
#include "host/testing/app_window.h"
#include "ssh_client/testing/http_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace vexa::main {
namespace {

// A loopback server whose page downloads a file it sends only half of: the download then runs
// until the browser lets the connection go, which the server notes.
class StallingServer {
 public:
  static constexpr std::size_t kLength = 1 << 20;

  StallingServer() : listener_(test_support::listen_on_loopback(port_)) {
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
  }
  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  bool sent_half() const { return sent_half_; }
  bool download_let_go() const { return let_go_; }

 private:
  void serve(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      pollfd ready{listener_.get(), POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      base::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) continue;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(client.get(), buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      if (request.starts_with("GET /slow.bin ")) {
        stall(client, stop);
      } else {
        send_all(client,
                 "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                 "<title>Slow</title><body style='background:#3366cc;height:100vh;margin:0'>"
                 "<script>onload = () => { location = '/slow.bin'; };</script>");
      }
    }
  }
  void stall(const base::UniqueFd& client, const std::stop_token& stop) {
    send_all(client,
             "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
             "Content-Disposition: attachment; filename=slow.bin\r\nContent-Length: " +
                 std::to_string(kLength) + "\r\n\r\n" + std::string(kLength / 2, 'x'));
    sent_half_ = true;
    // The rest never comes: the connection stays until the browser closes it.
    while (!stop.stop_requested()) {
      pollfd ready{client.get(), POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      char byte = 0;
      if (::recv(client.get(), &byte, 1, 0) <= 0) {
        let_go_ = true;
        return;
      }
    }
  }
  static void send_all(const base::UniqueFd& client, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t sent =
          ::send(client.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (sent <= 0) return;
      done += static_cast<std::size_t>(sent);
    }
  }

  std::uint16_t port_ = 0;
  base::UniqueFd listener_;
  std::atomic<bool> sent_half_ = false;
  std::atomic<bool> let_go_ = false;
  std::jthread thread_;
};

class BrowserWindowTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  // Clicks there, then waits for what the click changed to be drawn and to hold still.
  void click_and_settle(int x, int y, const std::string& button = "1") {
    const host::testing::Screenshot before = screenshot();
    click(x, y, button);
    wait_for_screen([&](const host::testing::Screenshot& now) { return now.rgb != before.rgb; });
    wait_for_still_screen();
  }
  // Most of the window shows the page's colour.
  bool shows(const host::testing::PixelTest& colour) {
    return wait_for_screen([&](const host::testing::Screenshot& shot) {
      return shot.count(colour) > shot.width * shot.height / 2;
    });
  }
  // The browser applet started and the page typed into its bar, shown in its colour.
  void open_page(const std::string& page, const host::testing::PixelTest& colour) {
    ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(app::Applet::Browser))}))
        << vexa_->take_err();
    wait_for_still_screen();
    key("ctrl+l");
    type(url(page));
    key("Return");
    ASSERT_TRUE(shows(colour)) << vexa_->take_err();
  }
  // The save dialog takes the keyboard focus once it shows.
  bool wait_for_save_dialog() {
    return wait_until([&] {
      const std::string active = xdotool({"getactivewindow"});
      return !active.empty() && active.substr(0, active.find('\n')) != window_;
    });
  }
  std::string url(const std::string& page) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + "/" + page;
  }

  std::filesystem::path site_ = (std::filesystem::create_directories(dir_ / "site"), dir_ / "site");
  test_support::HttpServer server_{site_};
};

TEST_F(BrowserWindowTest, TheAddressBarLoadsWhatIsTypedAndItsBackButtonGoesBack) {
  std::ofstream(site_ / "one.html") << "<title>Page One</title><body style='background:#3366cc'>one</body>";
  std::ofstream(site_ / "two.html") << "<title>Page Two</title><body style='background:#cc6633'>two</body>";
  const host::testing::PixelTest one = host::testing::near_color(0x33, 0x66, 0xcc);
  const host::testing::PixelTest two = host::testing::near_color(0xcc, 0x66, 0x33);
  ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(app::Applet::Browser))}))
      << vexa_->take_err();
  wait_for_still_screen();

  key("ctrl+l");
  type(url("one.html"));
  key("Return");
  ASSERT_TRUE(shows(one)) << vexa_->take_err();

  // The field's text is selected when it takes focus: what is typed replaces it.
  key("ctrl+l");
  type(url("two.html"));
  key("Return");
  ASSERT_TRUE(shows(two));
  wait_for_still_screen();
  keep_screenshot("browser_bar");

  // Shift+Tab from the field: reload, then back (forward is disabled); Return goes back.
  key("ctrl+l");
  key("shift+Tab");
  key("shift+Tab");
  key("Return");
  EXPECT_TRUE(shows(one));

  // The tab's menu hides the bar: the page takes its band.
  click_and_settle(200, 16, "3");
  keep_screenshot("browser_tab_menu");
  key("Down");
  key("Return");
  EXPECT_TRUE(wait_for_screen([&](const host::testing::Screenshot& shot) {
    return shot.count_in(0, 36, shot.width, 60, one) > shot.width * 20;
  })) << "the bar's band still shows";
  keep_screenshot("browser_bar_hidden");
}

// A menu and a question over the page are drawn above it, over a picture of the page, and take
// the keyboard from it; the page sees none of their keys and shows again once they close.
TEST_F(BrowserWindowTest, AMenuAndAQuestionOverThePageShowAndTakeTheKeys) {
  std::ofstream(site_ / "keys.html")
      << "<title>Keys</title><body style='background:#3366cc'>"
         "<script>addEventListener('keydown', () => { document.body.style.background = '#cc3333'; });</script>";
  const host::testing::PixelTest page = host::testing::near_color(0x33, 0x66, 0xcc);
  const host::testing::PixelTest page_saw_key = host::testing::near_color(0xcc, 0x33, 0x33);
  ASSERT_NO_FATAL_FAILURE(open_page("keys.html", page));
  wait_for_still_screen();
  const host::testing::Screenshot before = screenshot();
  // Around the overlay the page's picture shows, dimmed or not: blue, not the empty canvas.
  const host::testing::PixelTest bluish = [](int r, int g, int b) { return b > r + 40 && b > g + 20; };
  const auto page_around = [&](const host::testing::Screenshot& shot) {
    return shot.count(bluish) > shot.width * shot.height / 3;
  };

  // The tab's menu: all its rows show over the page.
  click(200, 16, "3");
  ASSERT_TRUE(wait_for_screen([&](const host::testing::Screenshot& shot) {
    return page_around(shot) && shot.count_in(200, 60, 320, 200, page) < 120 * 140 / 4;
  })) << "the menu's rows are under the page";
  keep_screenshot("browser_menu_over_page");
  key("Escape");
  EXPECT_TRUE(wait_for_screen([&](const host::testing::Screenshot& shot) { return shot.rgb == before.rgb; }))
      << "the menu did not close, or the page took the key";

  // Closing the tab asks first; the question shows and Return answers it: the page goes.
  key("ctrl+shift+w");
  ASSERT_TRUE(wait_for_screen([&](const host::testing::Screenshot& shot) {
    const int w = shot.width, h = shot.height;
    return page_around(shot) && shot.count_in(w / 2 - 60, h / 2 - 20, w / 2 + 60, h / 2 + 20, page) < 120 * 40 / 4;
  })) << "the question is under the page";
  keep_screenshot("browser_close_question");
  key("Return");
  EXPECT_TRUE(wait_for_screen([&](const host::testing::Screenshot& shot) {
    return shot.count(page) + shot.count(page_saw_key) < shot.width * 10;
  })) << "the tab is still open";
}

// The sessions list and the palette opened over a page that has the keyboard close with one
// Escape, each time: the Escape that closed the last one left nothing behind.
TEST_F(BrowserWindowTest, OneEscapeClosesAListOverAPageEachTime) {
  std::ofstream(site_ / "one.html")
      << "<title>One</title><body style='background:#3366cc;height:100vh;margin:0'>one</body>";
  const host::testing::PixelTest page = host::testing::near_color(0x33, 0x66, 0xcc);
  ASSERT_NO_FATAL_FAILURE(open_page("one.html", page));
  // The sessions list needs a second session; back on the page, a click gives it the keyboard.
  key("ctrl+shift+t");
  wait_for_screen(
      [&](const host::testing::Screenshot& shot) { return shot.count(page) < shot.width * 10; });
  key("ctrl+shift+Tab");
  ASSERT_TRUE(shows(page));
  click(640, 600);
  wait_for_still_screen();
  const host::testing::Screenshot before = screenshot();
  for (const char* opens : {"ctrl+shift+o", "ctrl+shift+p", "ctrl+shift+o"}) {
    SCOPED_TRACE(opens);
    key(opens);
    ASSERT_TRUE(wait_for_screen([&](const host::testing::Screenshot& now) {
      return now.rgb != before.rgb;
    })) << "no list";
    wait_for_still_screen();
    key("Escape");
    ASSERT_TRUE(
        wait_for_screen([&](const host::testing::Screenshot& now) { return now.rgb == before.rgb; },
                        std::chrono::seconds(5)))
        << "the list is still open";
  }
}

// A page's permission request is asked above the page, and the page gets the answer.
TEST_F(BrowserWindowTest, APermissionRequestIsAskedAboveThePageAndAnswered) {
  std::ofstream(site_ / "ask.html")
      << "<title>Ask</title><body style='background:#3366cc;height:100vh;margin:0'>"
         "<script>onclick = () => Notification.requestPermission().then(r => {"
         " document.body.style.background = r == 'denied' ? '#33cc66' : '#cc3333'; });</script>";
  const host::testing::PixelTest page = host::testing::near_color(0x33, 0x66, 0xcc);
  const host::testing::PixelTest denied = host::testing::near_color(0x33, 0xcc, 0x66);
  ASSERT_NO_FATAL_FAILURE(open_page("ask.html", page));
  wait_for_still_screen();
  click(640, 600);
  ASSERT_TRUE(wait_for_screen([&](const host::testing::Screenshot& shot) {
    const int w = shot.width, h = shot.height;
    return shot.count_in(w / 2 - 60, h / 2 - 20, w / 2 + 60, h / 2 + 20, page) < 120 * 40 / 4;
  })) << "no question over the page";
  wait_for_still_screen();
  keep_screenshot("browser_permission_question");
  // Deny is the default.
  key("Return");
  EXPECT_TRUE(shows(denied)) << "the page never got the answer";
}

// A download asks where to save, in the user's downloads folder under the server's name; saved
// there, its notice offers to open it.
TEST_F(BrowserWindowTest, ADownloadIsSavedInTheDownloadsFolderAndANoticeShows) {
  std::filesystem::create_directories(dir_ / "config");
  std::ofstream(dir_ / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
  std::ofstream(site_ / "file.txt") << "downloaded bytes";
  std::ofstream(site_ / "get.html")
      << "<title>Get</title><body style='background:#3366cc'><a id=a href='file.txt' download>get</a>"
         "<script>onload = () => a.click();</script>";
  const host::testing::PixelTest page = host::testing::near_color(0x33, 0x66, 0xcc);
  ASSERT_NO_FATAL_FAILURE(open_page("get.html", page));
  // Return in the save dialog saves where it offers.
  ASSERT_TRUE(wait_for_save_dialog()) << "no save dialog";
  wait_for_still_screen();
  keep_screenshot("browser_download_save_dialog");
  key("Return");
  const std::filesystem::path saved = dir_ / "Fetched" / "file.txt";
  EXPECT_TRUE(wait_until([&] {
    std::error_code error;
    return std::filesystem::file_size(saved, error) == 16 && !error;
  })) << "nothing saved in the downloads folder";
  // The notice, in the lower right corner, over the page.
  EXPECT_TRUE(wait_for_screen([&](const host::testing::Screenshot& shot) {
    return shot.count_in(shot.width * 3 / 4, shot.height * 3 / 4, shot.width, shot.height, page) <
           shot.width * shot.height / 16 / 2;
  })) << "no notice over the page";
  keep_screenshot("browser_download_notice");
}

// Closing a tab whose download runs asks first; confirmed, the tab goes, the download is
// cancelled (its connection let go, its partial file removed, its notice saying so), and the
// tab shown next is not painted over by the closed one's bar.
TEST_F(BrowserWindowTest, ClosingATabWhoseDownloadRunsCancelsIt) {
  StallingServer slow;
  std::filesystem::create_directories(dir_ / "config");
  std::ofstream(dir_ / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
  ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"VEXA_TEST_APPLET=" +
                                        std::to_string(static_cast<int>(app::Applet::Browser))}))
      << vexa_->take_err();
  wait_for_still_screen();
  // A terminal tab to come back to.
  key("ctrl+shift+t");
  wait_for_still_screen();
  key("ctrl+shift+Tab");
  wait_for_still_screen();
  key("ctrl+l");
  type(slow.url("/page.html"));
  key("Return");
  ASSERT_TRUE(wait_for_save_dialog()) << "no save dialog";
  wait_for_still_screen();
  key("Return");
  const std::filesystem::path partial = dir_ / "Fetched" / "slow.bin.wkdownload";
  ASSERT_TRUE(wait_until([&] {
    std::error_code error;
    return slow.sent_half() &&
           std::filesystem::file_size(partial, error) >= StallingServer::kLength / 2;
  })) << "the download did not get half the file";
  wait_for_still_screen();
  keep_screenshot("browser_download_running");
  const host::testing::Screenshot running = screenshot();

  key("ctrl+shift+w");
  ASSERT_TRUE(wait_for_screen([&](const host::testing::Screenshot& now) {
    return now.rgb != running.rgb;
  })) << "no question";
  wait_for_still_screen();
  keep_screenshot("browser_close_while_downloading");
  key("Return");
  EXPECT_TRUE(wait_until([&] { return slow.download_let_go(); })) << "the download still runs";
  EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists(partial); }))
      << "the partial file stays";
  keep_screenshot("browser_download_cancelled");
  // Right of the terminal's prompt, where the closed tab's bar was, the terminal's black shows;
  // the notice in the lower right corner no longer shows the running download.
  const host::testing::PixelTest lit = [](int r, int g, int b) { return r + g + b > 48; };
  const auto notice = [](const host::testing::Screenshot& shot) {
    return shot.pixels_in(shot.width * 5 / 8, shot.height * 3 / 4, shot.width, shot.height);
  };
  EXPECT_TRUE(wait_for_screen([&](const host::testing::Screenshot& now) {
    return now.count_in(200, 32, now.width, 66, lit) == 0 && notice(now) != notice(running);
  })) << "the closed tab's bar or its download's running notice is still painted";
  keep_screenshot("browser_closed_while_downloading");
}

TEST_F(BrowserWindowTest, TheBrowserSettingsPageSavesAndClearsData) {
  ASSERT_TRUE(launch(VEXA_APPLET_DEMO,
                     {"VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(app::Applet::BrowserSettings))},
                     "[theme]\npreset=Black\n[browser.privacy]\ntracking-prevention=strict\n"))
      << vexa_->take_err();
  const auto ini = [&] {
    std::ifstream in(settings_file());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  wait_for_still_screen();
  keep_screenshot("browser_settings");
  // Restore All puts Balanced in the form (and "Pending changes." in the line the form keeps
  // for its message, so the buttons stay where they are); Save writes it.
  click_and_settle(534, 550);
  keep_screenshot("browser_settings_restored");
  click(429, 550);
  EXPECT_TRUE(wait_until([&] { return ini().find("tracking-prevention=balanced") != std::string::npos; }))
      << ini();
  // Clear Data ("c") asks first; Return confirms.
  const host::testing::Screenshot before = screenshot();
  key("c");
  wait_for_screen([&](const host::testing::Screenshot& now) { return now.rgb != before.rgb; });
  wait_for_still_screen();
  keep_screenshot("browser_settings_clear_question");
  key("Return");
  EXPECT_TRUE(wait_for_screen([&](const host::testing::Screenshot& now) { return now.rgb != before.rgb; }));
  wait_for_still_screen();
  keep_screenshot("browser_settings_cleared");
}

// The page's own menu acts on what is under the pointer: in a field, Cut takes the selected
// word out onto the clipboard and Paste puts it back; an image's Copy Image URL puts its address
// on the clipboard.
TEST_F(BrowserWindowTest, ThePagesMenuCutsAndPastesInAFieldAndCopiesAnImagesAddress) {
  std::ofstream(site_ / "pic.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='150'>"
         "<rect width='300' height='150' fill='#cc3333'/></svg>";
  std::ofstream(site_ / "menu.html")
      << "<title>Menu</title><body style='background:#3366cc;margin:0'>"
         "<img src='pic.svg' style='position:absolute;left:20px;top:20px;width:300px;height:150px'>"
         "<input id=f value='snip' style='position:absolute;left:20px;top:220px;width:300px;"
         "height:60px;font-size:32px;border:none;padding:0;background:#eecc33;color:#000'>"
         "<script>f.oninput = () => { document.body.style.background ="
         " f.value == '' ? '#33cc66' : f.value == 'snip' ? '#9933cc' : '#cc6633'; };</script>";
  const host::testing::PixelTest image = host::testing::near_color(0xcc, 0x33, 0x33);
  const host::testing::PixelTest field = host::testing::near_color(0xee, 0xcc, 0x33);
  ASSERT_NO_FATAL_FAILURE(open_page("menu.html", host::testing::near_color(0x33, 0x66, 0xcc)));
  host::testing::PixelBox picture;
  host::testing::PixelBox input;
  ASSERT_TRUE(wait_for_screen([&](const host::testing::Screenshot& shot) {
    picture = shot.box(image, 40);
    input = shot.box(field, 40);
    return !picture.empty() && !input.empty();
  })) << "the image or the field is not shown";
  wait_for_still_screen();
  const auto clipboard = [&] {
    return display_.run({host::testing::program_path("xclip"), "-o", "-selection", "clipboard"}).out;
  };
  // Opens the menu at the point and chooses the n-th row that can act.
  const auto choose = [&](int x, int y, int row, const std::string& shot) {
    click_and_settle(x, y, "3");
    keep_screenshot(shot);
    for (int i = 0; i <= row; ++i) key("Down");
    key("Return");
  };

  // A double click selects the word; Cut is the first row.
  const int text_x = input.left + 20;
  const int text_y = (input.top + input.bottom) / 2;
  xdotool({"mousemove", std::to_string(text_x), std::to_string(text_y)});
  xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
  wait_for_still_screen();
  choose(text_x, text_y, 0, "browser_field_menu");
  EXPECT_TRUE(shows(host::testing::near_color(0x33, 0xcc, 0x66))) << "the field was not cut";
  EXPECT_TRUE(wait_until([&] { return clipboard() == "snip"; })) << clipboard();
  // With nothing selected, Paste is the first row that can act.
  wait_for_still_screen();
  choose(text_x, text_y, 0, "browser_empty_field_menu");
  EXPECT_TRUE(shows(host::testing::near_color(0x99, 0x33, 0xcc))) << "the clipboard was not pasted";

  // Open Image, Open Image in New Tab, Copy Image URL.
  wait_for_still_screen();
  choose((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2, 2, "browser_image_menu");
  EXPECT_TRUE(wait_until([&] { return clipboard() == url("pic.svg"); })) << clipboard();
}

// With a page open, the program ends within 2 s of the confirmed quit, its web processes with it.
TEST_F(BrowserWindowTest, QuittingWithAPageOpenEndsSoon) {
  std::ofstream(site_ / "one.html")
      << "<title>Page One</title><body style='background:#3366cc'>one</body>";
  ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"VEXA_TEST_APPLET=" +
                                        std::to_string(static_cast<int>(app::Applet::Browser))}))
      << vexa_->take_err();
  wait_for_still_screen();
  key("ctrl+l");
  type(url("one.html"));
  key("Return");
  ASSERT_TRUE(shows(host::testing::near_color(0x33, 0x66, 0xcc))) << vexa_->take_err();
  const auto took = quit_through_question();
  ASSERT_TRUE(took.has_value()) << "still running";
  EXPECT_LT(*took, std::chrono::milliseconds(2000));
}

}  // namespace
}  // namespace vexa::main
