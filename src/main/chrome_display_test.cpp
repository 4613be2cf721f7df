// The tab band in the real window on an X server: titles, progress and bell marks from a real
// shell, the new-tab, tab and close parts, the caption buttons and a band of many tabs. Tabs are
// found on screenshots by their plate colours; the screenshots are kept in the build tree.
#include "host/testing/app_window.h"
#include "host/testing/private_session_bus.h"
#include "render/ui_palette.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace vexa::main {
namespace {

using host::testing::program_path;
using host::testing::Screenshot;

constexpr int kScreenWidth = 1280;
constexpr int kBand = 32;
constexpr int kCaption = 46;

using Rgb = host::testing::Pixel;

Rgb rgb_of(const render::Rgba& c) {
  return {static_cast<int>(c.r * 255 + 0.5), static_cast<int>(c.g * 255 + 0.5),
          static_cast<int>(c.b * 255 + 0.5)};
}

bool near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

const render::UiPalette& palette() {
  static const render::UiPalette p = [] {
    render::AppearanceSettings settings = render::AppearanceSettings::defaults(true);
    settings.preset = render::Preset::Black;
    return render::build_ui_palette(settings, true);
  }();
  return p;
}

// A tab plate on the band: [x0, x1), whether it is the selected one.
struct Plate {
  int x0 = 0;
  int x1 = 0;
  bool active = false;
  int middle() const { return (x0 + x1) / 2; }
};

// Plates along a band row above the titles.
std::vector<Plate> plates(const Screenshot& shot) {
  const Rgb inactive = rgb_of(palette().surface.color.rgba);
  const Rgb active = rgb_of(palette().surface_raised.color.rgba);
  std::vector<Plate> out;
  for (int x = 0; x < shot.width;) {
    const Rgb c = shot.at(x, 4);
    const bool is_active = near(c, active);
    if (!is_active && !near(c, inactive)) {
      ++x;
      continue;
    }
    int end = x;
    while (end < shot.width && near(shot.at(end, 4), is_active ? active : inactive)) ++end;
    if (end - x >= 20) out.push_back({x, end, is_active});
    x = end;
  }
  return out;
}

class ChromeDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(launch(VEXA_PROGRAM)) << vexa_->take_err();
    ASSERT_TRUE(wait_for_screen([&](const Screenshot& s) { return plates(s).size() == 1; }));
    // Keys typed before the shell is ready may be lost: wait until it wrote a file.
    type_line("echo ready > ready");
    ASSERT_EQ(wait_for_file("ready"), "ready");
  }

  std::vector<Plate> wait_for_plates(std::size_t n) {
    std::vector<Plate> found;
    wait_for_screen([&](const Screenshot& s) {
      found = plates(s);
      return found.size() == n;
    });
    return found;
  }
  std::string wm_state() {
    return display_.run({program_path("xprop"), "-id", window_, "_NET_WM_STATE"}).out;
  }
  bool wait_for_state(const std::function<bool(const std::string&)>& check) {
    return wait_until([&] { return check(wm_state()); });
  }
  std::string geometry() {
    return display_.run({program_path("xdotool"), "getwindowgeometry", window_}).out;
  }
  struct Frame {
    int x = 0, y = 0, width = 0;
  };
  Frame frame() {
    const std::string g = geometry();
    Frame f;
    char comma = 0;
    std::istringstream(g.substr(g.find("Position: ") + 10)) >> f.x >> comma >> f.y;
    std::istringstream(g.substr(g.find("Geometry: ") + 10)) >> f.width;
    return f;
  }
};

// The Black preset's blue accent, as drawn.
bool accent(int r, int g, int b) { return b > 200 && r < 140 && g > 100 && g < 200; }
bool lit(int r, int g, int b) { return r > 120 && g > 120 && b > 120; }

// Columns of the plate holding title text, short of the close button's two cells.
int text_columns(const Screenshot& shot, const Plate& p) {
  int first = -1, last = -1;
  for (int x = p.x0; x < p.x1 - 21; ++x) {
    if (shot.count_in(x, 6, x + 1, kBand - 6, lit) > 0) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

TEST_F(ChromeDisplayTest, TitleProgressAndTheBellMarkOfABackgroundTab) {
  keep_screenshot("tabs-1");
  type_line("printf '\\e]0;build\\a'; printf '\\e]9;4;1;50\\e\\\\'");
  // Half the plate's width in the progress colour along its foot.
  Plate first;
  int filled = 0;
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& s) {
    const auto found = plates(s);
    if (found.size() != 1) return false;
    first = found[0];
    filled = s.count_in(first.x0, kBand - 2, first.x1, kBand - 1, accent);
    return std::abs(filled - (first.x1 - first.x0) / 2) <= 3;
  })) << filled << " of " << first.x1 - first.x0;
  // "build" is five cells of text; a title far wider than the tab is fitted into it, never
  // spilling past the close button.
  const Screenshot short_title = screenshot();
  const int five = text_columns(short_title, first);
  auto new_tab_ink = [&](const Screenshot& shot) {
    return shot.count_in(first.x1, 0, first.x1 + 60, kBand, lit);
  };
  type_line("printf '\\e]0;%s\\a' \"$(printf 'W%.0s' {1..300})\"");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& s) { return text_columns(s, first) > 3 * five; }));
  const Screenshot wide = screenshot();
  EXPECT_EQ(new_tab_ink(wide), new_tab_ink(short_title)) << "the title stays in its tab";
  EXPECT_EQ(plates(wide).size(), 1u);
  // Hostile titles: controls, combining marks, CJK, emoji, Powerline glyphs, 40,000 characters.
  type_line("printf '\\e]0;a\\tb\\x7fc\\xc2\\x9b2J e\\xcc\\x81 \\xe4\\xb8\\xad \\xe2\\x9c\\x94\\xef\\xb8\\x8f "
            "\\xee\\x82\\xb0 \\xee\\x80\\x82\\a'; printf '\\e]0;%s\\a' \"$(printf '\\xe4\\xb8\\xad%.0s' {1..40000})\"; "
            "echo alive > alive");
  EXPECT_EQ(wait_for_file("alive"), "alive");
  EXPECT_EQ(wait_for_plates(1).size(), 1u);

  // A bell in the background tab marks it; looking at it clears the mark.
  type_line("(sleep 2; printf '\\a') &");
  click(first.x1 + 12, kBand / 2);
  auto two = wait_for_plates(2);
  ASSERT_EQ(two.size(), 2u);
  ASSERT_TRUE(two[1].active);
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& s) {
    return s.count_in(two[0].x0, 6, two[0].x0 + 30, kBand - 6, accent) > 10;
  }));
  click(two[0].middle(), kBand / 2);
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& s) {
    const auto now = plates(s);
    return now.size() == 2 && now[0].active &&
           s.count_in(now[0].x0, 6, now[0].x0 + 30, kBand - 6, accent) == 0;
  }));
}

TEST_F(ChromeDisplayTest, NewTabsFocusAndCloseWithTheirShells) {
  click(plates(screenshot())[0].x1 + 12, kBand / 2);
  const auto two = wait_for_plates(2);
  ASSERT_EQ(two.size(), 2u);
  click(two[1].x1 + 12, kBand / 2);
  const auto three = wait_for_plates(3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_TRUE(three[2].active);
  type_line("tty > tty3");
  ASSERT_FALSE(wait_for_file("tty3").empty());

  click(three[1].middle(), kBand / 2);
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& s) {
    const auto now = plates(s);
    return now.size() == 3 && now[1].active;
  }));
  type_line("tty > tty2; echo $$ > pid2");
  const std::string tty2 = wait_for_file("tty2");
  EXPECT_EQ(tty2.rfind("/dev/pts/", 0), 0u) << tty2;
  EXPECT_NE(tty2, wait_for_file("tty3"));
  const std::string pid2 = wait_for_file("pid2");
  ASSERT_FALSE(pid2.empty());
  keep_screenshot("tabs-3");

  const Screenshot unasked = screenshot();
  click(three[1].x1 - 6, kBand / 2);
  // "Close this tab?", opened by the mouse: the first Return shows the focus, the second
  // presses Close.
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) { return now.rgb != unasked.rgb; })) << "no question";
  xdotool({"key", "Return", "Return"});
  EXPECT_EQ(wait_for_plates(2).size(), 2u);
  EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists("/proc/" + pid2); }))
      << "the closed tab's shell ends";
}

TEST_F(ChromeDisplayTest, CaptionButtonsAndTheBand) {
  auto has = [](const std::string& what) {
    return [what](const std::string& s) { return s.find(what) != std::string::npos; };
  };
  auto lacks = [](const std::string& what) {
    return [what](const std::string& s) { return s.find(what) == std::string::npos; };
  };
  ASSERT_TRUE(wait_for_state(has("MAXIMIZED_HORZ")));
  // Maximise toggles: restored, then maximised again.
  click(kScreenWidth - kCaption - kCaption / 2, kBand / 2);
  ASSERT_TRUE(wait_for_state(lacks("MAXIMIZED_VERT")));
  Frame f = frame();
  ASSERT_GT(f.width, 600) << geometry();
  // A double click on the empty band maximises.
  xdotool({"mousemove", std::to_string(f.x + 500), std::to_string(f.y + kBand / 2)});
  xdotool({"click", "--repeat", "2", "--delay", "150", "1"});
  ASSERT_TRUE(wait_for_state(has("MAXIMIZED_VERT"))) << wm_state();
  EXPECT_TRUE(has("MAXIMIZED_HORZ")(wm_state()));
  click(kScreenWidth - kCaption - kCaption / 2, kBand / 2);
  ASSERT_TRUE(wait_for_state(lacks("MAXIMIZED_VERT")));

  // Dragging the band moves the window.
  const Frame before = frame();
  drag_pointer({before.x + 500, before.y + kBand / 2}, {before.x + 580, before.y + kBand / 2 + 60});
  wait_until([&] { return frame().x != before.x; });
  f = frame();
  EXPECT_GT(f.x, before.x) << geometry();
  EXPECT_GT(f.y, before.y) << geometry();

  // Minimise, then close and confirm: the program ends with status 0.
  click(f.x + f.width - 3 * kCaption + kCaption / 2, f.y + kBand / 2);
  EXPECT_TRUE(wait_for_state(has("HIDDEN"))) << wm_state();
  xdotool({"windowactivate", "--sync", window_});
  ASSERT_TRUE(wait_for_state(lacks("HIDDEN")));
  click(f.x + f.width - kCaption / 2, f.y + kBand / 2);
  EXPECT_FALSE(vexa_->wait(std::chrono::milliseconds(500)).has_value()) << "quit unasked";
  xdotool({"key", "Return", "Return"});  // "Quit vexa?", as above
  const std::optional<int> status = vexa_->wait(std::chrono::seconds(10));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  vexa_.reset();
}

// The application menu button at the band's left end opens Quick access and the settings list;
// the first page under the heading opens the Theme page over the terminal, Escape leaves it.
TEST_F(ChromeDisplayTest, TheApplicationMenuButtonOpensTheSettingsPages) {
  const Rgb card = rgb_of(palette().surface.color.rgba);
  auto cards = [&](const Screenshot& s) {
    return s.count_in(0, kBand, s.width, s.height,
                      [&](int r, int g, int b) { return near({r, g, b}, card); });
  };
  const int before = cards(screenshot());
  const Plate first = plates(screenshot())[0];
  // The name sits in the accent colour left of the first tab.
  ASSERT_GT(screenshot().count_in(0, 0, first.x0, kBand, accent), 20);
  const Screenshot closed = screenshot();
  click(first.x0 / 2, kBand / 2);
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) { return now.rgb != closed.rgb; })) << "no menu";
  keep_screenshot("app-menu");
  // The focus shows on Quick access, then passes the heading to Theme, which opens.
  xdotool({"key", "Down", "Down", "Return"});
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& s) { return cards(s) > before + 30'000; }))
      << "the Theme page shows its card";
  keep_screenshot("theme-page");
  xdotool({"key", "Escape"});
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& s) { return cards(s) < before + 30'000; }));
}

TEST_F(ChromeDisplayTest, ManyTabsSqueezeAndScrollWithTheSelectedOneInView) {
  xdotool({"windowactivate", "--sync", window_});
  const std::size_t steps[] = {5, 20, 200};
  std::size_t open = 1;
  for (const std::size_t want : steps) {
    xdotool({"key", "--delay", "40", "--repeat", std::to_string(want - open), "ctrl+shift+t"});
    open = want;
    // The selected tab is the newest: a whole plate in view.
    std::vector<Plate> shown;
    ASSERT_TRUE(wait_for_screen([&](const Screenshot& s) {
      shown = plates(s);
      const auto active = std::find_if(shown.begin(), shown.end(), [](const Plate& p) { return p.active; });
      if (want < 20) return shown.size() == want && active == shown.end() - 1;
      int widest = 0;
      for (const Plate& p : shown) widest = std::max(widest, p.x1 - p.x0);
      return active != shown.end() && shown.size() >= 8 && shown.size() < want &&
             active->x1 - active->x0 == widest;
    })) << want << " tabs, " << shown.size() << " plates";
    keep_screenshot("tabs-" + std::to_string(want));
  }
}

// The taskbar entry while a background session waits: the launcher entry's count on a session
// bus of the test's own (read by dbus-monitor), and the urgency hint while another window is in
// front.
class TaskbarBadgeDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    bus_ = std::make_unique<host::testing::PrivateSessionBus>(dir_);
    ASSERT_TRUE(bus_->running());
    monitor_ = std::make_unique<host::testing::BackgroundChild>(
        std::vector<std::string>{program_path("dbus-monitor"), "--address", bus_->address(),
                                 "type='signal',interface='com.canonical.Unity.LauncherEntry'"},
        host::testing::environment_with({}));
    ASSERT_TRUE(launch(VEXA_PROGRAM, {"DBUS_SESSION_BUS_ADDRESS=" + bus_->address()})) << vexa_->take_err();
    type_line("echo ready > ready");
    ASSERT_EQ(wait_for_file("ready"), "ready");
  }
  void TearDown() override {
    monitor_.reset();
    vexa_.reset();
    bus_.reset();
  }
  // The count of the last update seen so far; -1 before any.
  long last_count() {
    signals_ += monitor_->take_out();
    const std::size_t at = signals_.rfind("\"count\"");
    if (at == std::string::npos) return -1;
    const std::size_t number = signals_.find("int64 ", at);
    if (number == std::string::npos) return -1;
    return std::stol(signals_.substr(number + 6));
  }
  bool urgent() {
    return display_.run({program_path("xprop"), "-id", window_, "WM_HINTS"}).out.find("urgency") !=
           std::string::npos;
  }

  std::string signals_;
  std::unique_ptr<host::testing::PrivateSessionBus> bus_;
  std::unique_ptr<host::testing::BackgroundChild> monitor_;
};

TEST_F(TaskbarBadgeDisplayTest, AWaitingBackgroundSessionCountsAndAsksForAttention) {
  type_line("(sleep 2; printf '\\a') &");
  key("ctrl+shift+t");
  ASSERT_TRUE(wait_until([&] { return last_count() == 1; })) << signals_;
  EXPECT_FALSE(urgent()) << "the window is in front";
  host::testing::BackgroundChild other({program_path("xmessage"), "in front"},
                                       host::testing::environment_with({"DISPLAY=" + display_.name()}));
  EXPECT_TRUE(wait_until([&] { return urgent(); }));
  xdotool({"windowactivate", "--sync", window_});
  EXPECT_TRUE(wait_until([&] { return !urgent(); }));
  // Looking at the session that rang clears the count.
  key("ctrl+shift+Tab");
  EXPECT_TRUE(wait_until([&] { return last_count() == 0; })) << signals_;
}

// The tab in front rings while another window has the focus: the window asks for attention,
// though no other session waits.
TEST_F(TaskbarBadgeDisplayTest, TheActiveTabRingingInTheBackgroundAsksForAttention) {
  type_line("(sleep 2; printf '\\a') &");
  host::testing::BackgroundChild other({program_path("xmessage"), "in front"},
                                       host::testing::environment_with({"DISPLAY=" + display_.name()}));
  EXPECT_TRUE(wait_until([&] { return urgent(); }));
  xdotool({"windowactivate", "--sync", window_});
  EXPECT_TRUE(wait_until([&] { return !urgent(); }));
}

}  // namespace
}  // namespace vexa::main
