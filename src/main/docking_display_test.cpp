// Docking in the real window on an X server, driven by xdotool as a user would: a tab dragged
// onto the compass's right button (the compass shows, the dock splits and both shells get their new
// width), the divider dragged, the tab dragged back (the dock collapses), a tab held over another
// dock's body (its compass shows before a button is reached), the pinned-only view,
// and the pointer's busy arrow as the X server shows it. Screenshots are kept in the build tree.
#include "host/testing/app_window.h"

#include <gtest/gtest.h>
// After the test headers: Xlib defines macros such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

namespace vexa::main {
namespace {

using host::testing::Screenshot;

constexpr int kBand = 32;

// The Black preset's blue accent, as drawn (also washed over the terminal's black).
bool bluish(int r, int g, int b) { return b > 30 && b > r + 20 && b > g + 10; }

class DockingDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(launch(VEXA_PROGRAM)) << vexa_->take_err();
    type_line("echo ready > ready");
    ASSERT_EQ(wait_for_file("ready"), "ready");
    const Screenshot first = screenshot();
    width_ = first.width;
    height_ = first.height;
  }

  void to(int x, int y) { xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }
  // Down at one point, along a few steps to another, held there.
  void hold_drag(int x0, int y0, int x1, int y1) {
    to(x0, y0);
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 8; ++step) to(x0 + (x1 - x0) * step / 8, y0 + (y1 - y0) * step / 8);
  }
  void up() { xdotool({"mouseup", "1"}); }
  void key(const std::string& keys) {
    xdotool({"windowactivate", "--sync", window_});
    AppWindow::key(keys);
  }
  // The columns the shell of the focused pane sees, written by `tput cols`.
  int columns(const std::string& name) {
    std::filesystem::remove(dir_ / name);
    type_line("tput cols > " + name);
    const std::string text = wait_for_file(name);
    return text.empty() ? -1 : std::stoi(text);
  }

  // The lines the shell of the focused pane sees, written by `tput lines`.
  int lines(const std::string& name) {
    std::filesystem::remove(dir_ / name);
    type_line("tput lines > " + name);
    const std::string text = wait_for_file(name);
    return text.empty() ? -1 : std::stoi(text);
  }

  int width_ = 0;
  int height_ = 0;
};

TEST_F(DockingDisplayTest, DragATabToTheEdgeResizeTheDividerAndDragItBack) {
  const int whole = columns("cols0");
  ASSERT_GT(whole, 40);
  key("ctrl+shift+t");
  type_line("while kill -0 $$; do date +%s > clock; sleep 1; done &");
  ASSERT_FALSE(wait_for_file("clock").empty());
  // The second tab's plate: tabs are 36 cells of 10 pixels.
  const int tab2 = 360 + 180;
  const int mid = height_ / 2;
  // The compass's right button: 36 pixels square, 10 to the right of the 59-pixel centre bar.
  hold_drag(tab2, kBand / 2, width_ / 2 + 30 + 10 + 18, mid);
  // The compass: its tiles and the right half's landing in the accent.
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& s) {
    return s.count_in(width_ / 2 + 20, kBand + 20, width_ - 20, height_ - 20, bluish) >
           (width_ / 4) * (height_ / 4);
  }));
  keep_screenshot("docking-compass");
  up();
  // Two panes: a separator column in the middle, each shell half as wide.
  const int right = columns("cols1");
  EXPECT_LT(right, whole * 2 / 3);
  EXPECT_GT(right, whole / 3);
  keep_screenshot("docking-split");
  xdotool({"mousemove", std::to_string(width_ / 4), std::to_string(mid)});
  xdotool({"click", "1"});
  const int left = columns("cols2");
  EXPECT_LT(left, whole * 2 / 3);

  // The divider follows the pointer: the left pane grows, the right one shrinks.
  hold_drag(width_ / 2, mid, width_ / 2 + 160, mid);
  up();
  EXPECT_GT(columns("cols3"), left + 10);
  xdotool({"mousemove", std::to_string(width_ - 100), std::to_string(mid)});
  xdotool({"click", "1"});
  EXPECT_LT(columns("cols4"), right - 10);

  // Back onto the first dock's body: one dock again, both shells alive and whole again. The
  // split root's strips stay at the window's top.
  hold_drag(width_ / 2 + 160 + 60, kBand / 2, (width_ / 2 + 160) / 2, mid);
  wait_for_still_screen();
  keep_screenshot("docking-compass-centre");
  up();
  EXPECT_EQ(columns("cols5"), whole);
  const std::string before = wait_for_file("clock");
  EXPECT_TRUE(wait_until([&] { return wait_for_file("clock") != before; })) << "the dragged tab's loop still runs";
}

// The tab of the right dock held over a corner of the left dock's body: the compass shows there
// before the pointer reaches any of its buttons; let go on its bottom button, the left dock
// splits and the tab takes its lower half, the emptied right dock gone.
TEST_F(DockingDisplayTest, ATabHeldOverAnotherDocksBodyShowsTheCompassAndSplitsIt) {
  const int whole = columns("cols0");
  const int tall = lines("lines0");
  key("ctrl+shift+t");
  ASSERT_GT(columns("cols1"), 0);
  const int mid = height_ / 2;
  hold_drag(360 + 180, kBand / 2, width_ / 2 + 30 + 10 + 18, mid);
  up();
  ASSERT_LT(columns("cols2"), whole * 2 / 3) << "two docks side by side";

  // The left dock's compass sits around its centre, its bottom button 46 pixels below it.
  const int left_centre = width_ / 4;
  const auto compass_ink = [&](const Screenshot& s) {
    return s.count_in(left_centre - 80, mid - 80, left_centre + 80, mid + 80,
                      [](int r, int g, int b) { return r + g + b > 60; });
  };
  const int before = compass_ink(screenshot());
  hold_drag(width_ / 2 + 60, kBand / 2, 40, height_ - 40);
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& s) { return compass_ink(s) > before + 200; }))
      << "the compass shows away from its buttons";
  keep_screenshot("docking-compass-other-dock");
  to(left_centre, mid + 46);
  up();
  EXPECT_LT(lines("lines1"), tall * 2 / 3) << "the lower half of the left dock";
  EXPECT_EQ(columns("cols3"), whole) << "the emptied right dock is gone";
}

TEST_F(DockingDisplayTest, ThePinnedViewHidesARunningTabAndComesBack) {
  type_line("while kill -0 $$; do date +%s%N > clock; sleep 0.2; done &");
  ASSERT_FALSE(wait_for_file("clock").empty());
  key("ctrl+shift+t");
  type_line("echo second > second");
  ASSERT_EQ(wait_for_file("second"), "second");
  // Only the second tab is pinned: the first one's plate leaves the band, the band shrinks.
  const auto plate_ink = [](const Screenshot& s) {
    return s.count_in(0, 2, s.width / 2, kBand - 2, [](int r, int g, int b) { return r + g + b > 60; });
  };
  const int two_tabs = plate_ink(screenshot());
  key("ctrl+shift+b");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& s) { return plate_ink(s) < two_tabs * 3 / 4; }));
  keep_screenshot("docking-pinned");
  const std::string hidden = wait_for_file("clock");
  EXPECT_TRUE(wait_until([&] { return wait_for_file("clock") != hidden; })) << "the hidden tab kept running";
  key("ctrl+shift+m");
  type_line("echo back > back");
  EXPECT_EQ(wait_for_file("back"), "back");
}

// Whether the X server shows the theme's cursor of that name now. An animated cursor (the busy
// arrow is one) can show as its current frame, which carries no name: its image then tells.
bool shows_cursor(const std::string& display, const char* name) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  bool shown = false;
  int event_base = 0;
  int error_base = 0;
  if (XFixesQueryExtension(x, &event_base, &error_base)) {
    if (XFixesCursorImage* image = XFixesGetCursorImage(x)) {
      if (image->name != nullptr && *image->name != '\0') {
        shown = std::string_view(image->name) == name;
      } else if (XcursorImages* frames = XcursorLibraryLoadImages(name, XcursorGetTheme(x), image->width)) {
        const std::size_t count = std::size_t{image->width} * image->height;
        for (int i = 0; i < frames->nimage && !shown; ++i) {
          const XcursorImage& frame = *frames->images[i];
          shown = frame.width == image->width && frame.height == image->height && frame.xhot == image->xhot &&
                  frame.yhot == image->yhot &&
                  std::equal(frame.pixels, frame.pixels + count, image->pixels,
                             [](XcursorPixel a, unsigned long b) { return a == (b & 0xffffffffu); });
        }
        XcursorImagesDestroy(frames);
      }
      XFree(image);
    }
  }
  XCloseDisplay(x);
  return shown;
}

class BusyCursorDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  // Starts the window with a shell that stays silent until the test lets it go on.
  void launch_with_slow_shell() {
    const std::filesystem::path slow = dir_ / "slow-shell";
    {
      std::ofstream out(slow);
      out << "#!/bin/sh\nwhile [ ! -e \"$HOME/go\" ]; do sleep 0.1; done\nexec /bin/bash\n";
    }
    std::filesystem::permissions(slow, std::filesystem::perms::owner_all);
    ASSERT_TRUE(launch(VEXA_PROGRAM, {"SHELL=" + slow.string()})) << vexa_->take_err();
    ASSERT_TRUE(wait_for_first_frame());
  }
  bool shows_busy() const { return shows_cursor(display_.name(), "progress"); }
};

TEST_F(BusyCursorDisplayTest, APaneShowsTheBusyArrowUntilItsProgramPrints) {
  launch_with_slow_shell();
  const Screenshot first = screenshot();
  // A move to another point of the pane than the one the window opened under is a hand coming
  // over it.
  xdotool({"mousemove", std::to_string(first.width / 3), std::to_string(first.height / 3)});
  EXPECT_TRUE(wait_until([&] { return shows_busy(); }, std::chrono::seconds(10)));
  std::ofstream(dir_ / "go") << "go\n";
  // The prompt arrives: the pane takes the terminal's own pointer again.
  EXPECT_TRUE(wait_until([&] { return !shows_busy(); }, std::chrono::seconds(10)));
}

// The window opens under a pointer at rest (a new display's pointer is in the screen's middle):
// the pane under it shows the busy arrow, and its own pointer once the shell prints, with no
// move.
TEST_F(BusyCursorDisplayTest, AWindowOpenedUnderARestingPointerShowsTheBusyArrow) {
  launch_with_slow_shell();
  EXPECT_TRUE(wait_until([&] { return shows_busy(); }, std::chrono::seconds(10)));
  std::ofstream(dir_ / "go") << "go\n";
  EXPECT_TRUE(wait_until([&] { return !shows_busy(); }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace vexa::main
