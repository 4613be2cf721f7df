// The touch layout in the real window (VEXA_PHONE=1): the key bar along the bottom, its keys
// clicked with xdotool reaching a raw byte-recording shell, the Ctrl latch with a typed key,
// and paging once the window is narrow. Xvfb has no touch devices: fingers are covered by the
// App's tests on synthetic touch events.
#include "host/testing/app_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace vexa::main {
namespace {

using host::testing::program_path;
using host::testing::Screenshot;

constexpr int kBar = 46;

struct Plate {
  int left = 0;
  int right = 0;  // exclusive
  int centre() const { return (left + right) / 2; }
};

std::array<int, 3> pixel(const Screenshot& shot, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * shot.width + x) * 3;
  return {static_cast<unsigned char>(shot.rgb[at]), static_cast<unsigned char>(shot.rgb[at + 1]),
          static_cast<unsigned char>(shot.rgb[at + 2])};
}

class TouchDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(launch(VEXA_PROGRAM, {"VEXA_PHONE=1"},
                       "[theme]\npreset=Black\n[terminal.appearance]\ntoolbar-background=solid\n"
                       "[terminal.cursor]\nblink=false\n"));
    type_line("echo ready > ready");
    ASSERT_EQ(wait_for_file("ready"), "ready");
  }

  // The bytes the recording shell wrote, once there are `count` of them (after 20 s, what
  // there is).
  std::string raw_bytes(std::size_t count) {
    std::string text;
    wait_until(
        [&] {
          std::ifstream in(dir_ / "keys", std::ios::binary);
          text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
          return text.size() >= count;
        },
        std::chrono::seconds(20));
    return text;
  }
  struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // The window's place and size on the screen.
  Frame frame() {
    const std::string g = display_.run({program_path("xdotool"), "getwindowgeometry", window_}).out;
    Frame f;
    char sep = 0;
    std::istringstream(g.substr(g.find("Position: ") + 10)) >> f.x >> sep >> f.y;
    std::istringstream(g.substr(g.find("Geometry: ") + 10)) >> f.width >> sep >> f.height;
    return f;
  }
  // The key plates along the bar's middle row: runs unlike the bar's own colour at its left.
  std::vector<Plate> keys(const Screenshot& shot, const Frame& f, int mid) {
    const auto ground = pixel(shot, f.x + 1, mid);
    std::vector<Plate> runs;
    for (int x = f.x; x < f.x + f.width && x < shot.width; ++x) {
      if (pixel(shot, x, mid) == ground) continue;
      if (!runs.empty() && runs.back().right == x) {
        runs.back().right = x + 1;
      } else {
        runs.push_back({x, x + 1});
      }
    }
    // Labels end in the plate's own colour; keep only plates wider than a label's gap.
    std::erase_if(runs, [](const Plate& r) { return r.right - r.left < 20; });
    return runs;
  }
};

TEST_F(TouchDisplayTest, TheKeyBarSendsKeysLatchesCtrlAndPages) {
  type_line("stty raw -echo; dd bs=1 of=keys 2>/dev/null");
  // dd makes its file once it runs, after stty has set the line raw.
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(dir_ / "keys"); }))
      << "dd never started";
  wait_for_still_screen();
  Screenshot shot = screenshot();
  const Frame f = frame();
  const int mid = f.y + f.height - kBar / 2;
  std::vector<Plate> plates = keys(shot, f, mid);
  keep_screenshot("touch-bar");
  // Kbd, Touch, Ret, Esc, Tab, Paste, Ctrl, Alt, Shift, four arrows, Find.
  ASSERT_EQ(plates.size(), 14u) << f.width << "x" << f.height;
  EXPECT_EQ(plates[0].left - f.x, 5) << "the side margin";
  EXPECT_EQ(plates[1].left - plates[0].right, 4) << "the gap";
  EXPECT_EQ(keys(shot, f, f.y + f.height - kBar - 2).size(), 0u) << "the bar is 46 px high";
  EXPECT_EQ(keys(shot, f, f.y + f.height - kBar + 6).size(), 14u);

  click(plates[3].centre(), mid);
  EXPECT_EQ(raw_bytes(1), "\x1b") << "Esc";

  const auto ctrl_colour = pixel(shot, plates[6].left + 2, mid - 15);
  const auto ctrl_drawn = [&](const Screenshot& now) {
    return pixel(now, plates[6].left + 2, mid - 15);
  };
  click(plates[6].centre(), mid);
  // The press's plate fades out: the latch is judged once the key holds still.
  wait_for_screen([&](const Screenshot& now) { return ctrl_drawn(now) != ctrl_colour; });
  wait_for_still_screen();
  shot = screenshot();
  keep_screenshot("touch-ctrl-latched");
  EXPECT_NE(ctrl_drawn(shot), ctrl_colour) << "drawn latched";
  xdotool({"type", "c"});
  EXPECT_EQ(raw_bytes(2), "\x1b\x03");
  wait_for_screen([&](const Screenshot& now) { return ctrl_drawn(now) == ctrl_colour; });
  EXPECT_EQ(ctrl_drawn(screenshot()), ctrl_colour) << "the latch cleared";

  click(plates[10].centre(), mid);
  EXPECT_EQ(raw_bytes(5), std::string("\x1b\x03\x1b[A"));

  // A narrow window pages the row with its arrows. The window manager keeps a maximised
  // window's size.
  display_.run({program_path("wmctrl"), "-i", "-r", window_, "-b", "remove,maximized_vert,maximized_horz"});
  Frame narrow = frame();
  wait_until(
      [&] {
        xdotool({"windowsize", window_, "320", std::to_string(f.height)});
        narrow = frame();
        return narrow.width == 320;
      },
      std::chrono::seconds(10));
  ASSERT_EQ(narrow.width, 320);
  const int narrow_mid = narrow.y + narrow.height - kBar / 2;
  // The bar is laid out again for the new width: fewer keys, then nothing more moves.
  wait_for_screen([&](const Screenshot& now) {
    const std::size_t count = keys(now, narrow, narrow_mid).size();
    return count > 0 && count < 14;
  });
  wait_for_still_screen();
  shot = screenshot();
  keep_screenshot("touch-narrow");
  const std::vector<Plate> first = keys(shot, narrow, narrow_mid);
  ASSERT_FALSE(first.empty());
  EXPECT_LT(first.size(), 14u);
  // "‹" shows left of the strip once the row has moved.
  const auto ground = pixel(shot, narrow.x + 1, narrow_mid);
  const auto marks = [&](const Screenshot& s) {
    int n = 0;
    for (int y = narrow_mid - 12; y < narrow_mid + 12; ++y) {
      for (int x = narrow.x + 5; x < first.front().left; ++x) n += pixel(s, x, y) != ground;
    }
    return n;
  };
  // "›" sits at the right end of the bar, drawn without a plate.
  click(narrow.x + 320 - 5 - 14, narrow_mid);
  wait_for_screen([&](const Screenshot& now) { return marks(now) > 0; });
  wait_for_still_screen();
  const Screenshot paged = screenshot();
  keep_screenshot("touch-paged");
  EXPECT_EQ(marks(shot), 0);
  EXPECT_GT(marks(paged), 0) << "the back arrow";
}

// The window manager's close in the touch layout marks a pane whose shell has ended
// "Disconnecting" before the quit question shows: the card at the pane's top-right corner
// takes the new text. While the shell runs, the close puts no card there.
TEST_F(TouchDisplayTest, ACloseMarksAnEndedShellDisconnecting) {
  const auto lit = [](int r, int g, int b) { return std::max({r, g, b}) > 40; };
  const auto corner_lit = [&](const Screenshot& shot) {
    return shot.count_in(shot.width * 3 / 5, 40, shot.width, shot.height / 4, lit);
  };
  // The right end of the card's blue text and buttons: "Disconnecting" is longer than "Shell
  // exited", which the quit question's dimming alone would not change.
  const auto corner_right = [](const Screenshot& shot) {
    int right = -1;
    for (int y = 40; y < shot.height / 4; ++y) {
      for (int x = shot.width * 3 / 5; x < shot.width; ++x) {
        const auto p = pixel(shot, x, y);
        if (p[2] > p[0] + 40) right = std::max(right, x);
      }
    }
    return right;
  };
  const auto close_window = [&] { display_.run({program_path("wmctrl"), "-i", "-c", window_}); };
  type_line("clear");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return corner_lit(shot) == 0; }));

  close_window();
  EXPECT_FALSE(vexa_->wait(std::chrono::milliseconds(800)).has_value()) << "the close asks first";
  EXPECT_EQ(corner_lit(screenshot()), 0) << "a running shell gets no notice";
  xdotool({"windowactivate", "--sync", window_});
  xdotool({"key", "Escape"});

  type_line("exit 3");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return corner_lit(shot) > 200; }));
  wait_for_still_screen();  // the card's text drawn whole
  const int exited = corner_right(screenshot());
  keep_screenshot("touch-shell-exited");
  close_window();
  int closing = exited;
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) {
    closing = corner_right(shot);
    return closing > exited + 4;
  })) << "the card shows Disconnecting: " << exited << " then " << closing;
  keep_screenshot("touch-close-disconnecting");
  EXPECT_FALSE(vexa_->wait(std::chrono::milliseconds(200)).has_value());
}

}  // namespace
}  // namespace vexa::main
