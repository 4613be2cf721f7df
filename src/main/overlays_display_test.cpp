// The overlays in the real window with real shells: the session list and the palette jump
// between tabs and send nothing to the shells, its preview shows a session's colours, the other
// columns of a wide screen and a page's rows, the inline rename names a tab, and a bell in a
// background tab raises a toast.
#include "host/testing/app_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vexa::main {
namespace {

using host::testing::Screenshot;

class OverlaysDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / ".bashrc") << "PS1='$ '\n";
    ASSERT_TRUE(launch(VEXA_PROGRAM, {"GTK_IM_MODULE"},
                       std::string(host::testing::kBlackTheme) + "[terminal.cursor]\nblink=false\n"))
        << vexa_->take_err();
  }

  // Two tabs whose cats write what they read to their own files (the second one shown): a key
  // a layer let through would show up there. The second tab may run something first.
  void two_cats(const std::string& second_first = "") {
    type_line("echo ready > ready1; exec cat > keys1");
    ASSERT_EQ(wait_for_file("ready1"), "ready");
    key("ctrl+shift+t");
    type_line(second_first + "echo ready > ready2; exec cat > keys2");
    ASSERT_EQ(wait_for_file("ready2"), "ready");
    settle();
  }

  void type_line(const std::string& text) const {
    xdotool({"type", "--delay", "20", text});
    key("Return");
  }
  // What the last step started has been drawn: the screen holds still.
  void settle() const { EXPECT_TRUE(wait_for_still_screen()) << "the screen kept changing"; }
};

bool panel_grey(int r, int g, int b) {
  return r > 20 && r < 90 && g > 20 && g < 90 && b > 20 && b < 90;
}

// Ctrl+Shift+O lists the two sessions over the panes; Down wraps to the first tab and Enter
// focuses it. The palette's "Next Tab" goes back. Neither chord, nor the filter, reaches a shell.
TEST_F(OverlaysDisplayTest, SessionListAndPaletteSwitchTabs) {
  two_cats();
  const Screenshot before = screenshot();
  key("ctrl+shift+o");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) {
    return shot.count(panel_grey) > before.count(panel_grey) + 2000;
  })) << "no list drawn";
  keep_screenshot("overlays_session_list");
  key("Down");
  key("Return");
  settle();
  type_line("one");
  EXPECT_EQ(wait_for_file("keys1"), "one");

  key("ctrl+shift+p");
  settle();
  xdotool({"type", "--delay", "20", "next tab"});
  settle();
  keep_screenshot("overlays_palette");
  key("Return");
  settle();
  type_line("two");
  EXPECT_EQ(wait_for_file("keys2"), "two");
  std::stringstream first;
  first << std::ifstream(dir_ / "keys1").rdbuf();
  EXPECT_EQ(first.str(), "one\n") << "the palette's text reached the first shell";
}

// The session list's preview of the first tab shows its cells in their own colours: a block of
// red background and a run of green text, neither of which the shown tab has.
TEST_F(OverlaysDisplayTest, SessionPreviewShowsTheCellsColours) {
  type_line("for i in 1 2 3 4; do printf '\\033[48;2;255;0;0m%40s\\033[0m\\n' ''; done; "
            "printf '\\033[38;2;0;255;0m%s\\033[0m\\n' '################'; echo ready > ready1");
  ASSERT_EQ(wait_for_file("ready1"), "ready");
  key("ctrl+shift+t");
  settle();
  const auto red = [](int r, int g, int b) { return r > 220 && g < 40 && b < 40; };
  const auto green = [](int r, int g, int b) { return r < 40 && g > 220 && b < 40; };
  const Screenshot before = screenshot();
  EXPECT_LT(before.count(red), 100) << "the shown tab has no red";
  key("ctrl+shift+o");
  key("Up");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.count(red) > 2000; }))
      << "no red preview";
  const Screenshot shown = screenshot();
  keep_screenshot("overlays_coloured_preview");
  EXPECT_GT(shown.count(green), 100) << "the green text";
  key("Escape");
}

// The arrows across move the preview over a screen wider than it: a red block at the right end
// of the first tab's screen comes into view, and goes again on the way back.
TEST_F(OverlaysDisplayTest, PreviewScrollsSidewaysOverAWideScreen) {
  type_line("for i in 1 2 3; do printf '%*s\\033[48;2;255;0;0m%8s\\033[0m\\n' $(( $(tput cols) - 9 )) '' ''; "
            "done; echo ready > ready1");
  ASSERT_EQ(wait_for_file("ready1"), "ready");
  key("ctrl+shift+t");
  settle();
  const auto red = [](int r, int g, int b) { return r > 220 && g < 40 && b < 40; };
  key("ctrl+shift+o");
  key("Up");
  settle();
  EXPECT_LT(screenshot().count(red), 50) << "the block lies past the card's columns";
  for (int i = 0; i < 40; ++i) key("Right");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.count(red) > 500; }))
      << "the block never came into view";
  keep_screenshot("overlays_preview_scrolled");
  for (int i = 0; i < 40; ++i) key("Left");
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.count(red) < 50; }))
      << "back at the left edge";
  key("Escape");
}

// A bell in the background tab raises a toast in the bottom-right corner.
TEST_F(OverlaysDisplayTest, BellInABackgroundTabRaisesAToast) {
  // The second tab rings once the file "ring" shows, made while the first is shown.
  two_cats("(until [ -e ring ]; do sleep 0.05; done; printf '\\a') & ");
  key("ctrl+shift+Tab");
  settle();
  const Screenshot quiet = screenshot();
  std::ofstream(dir_ / "ring") << "";
  const auto corner_changed = [&](const Screenshot& shot) {
    int changed = 0;
    for (int y = shot.height * 2 / 3; y < shot.height; ++y) {
      for (int x = shot.width * 2 / 3; x < shot.width; ++x) {
        const auto [r, g, b] = shot.at(x, y);
        const auto [qr, qg, qb] = quiet.at(x, y);
        changed += (r != qr || g != qg || b != qb) ? 1 : 0;
      }
    }
    return changed > 1000;
  };
  EXPECT_TRUE(wait_for_screen(corner_changed, std::chrono::seconds(10))) << "no toast";
  keep_screenshot("overlays_toast");
}

// Resting the pointer on the window's close button shows its tooltip under the band after half
// a second; leaving the window takes it away.
TEST_F(OverlaysDisplayTest, TooltipShowsWhileThePointerRests) {
  ASSERT_TRUE(wait_for_first_frame());
  const Screenshot before = screenshot();
  const int x = before.width - 23;
  const auto under_band_changed = [&](const Screenshot& shot) {
    int changed = 0;
    for (int y = 36; y < 140; ++y) {
      for (int px = before.width - 400; px < before.width; ++px) {
        const auto [r, g, b] = shot.at(px, y);
        const auto [br, bg, bb] = before.at(px, y);
        changed += (r != br || g != bg || b != bb) ? 1 : 0;
      }
    }
    return changed;
  };
  xdotool({"mousemove", std::to_string(x), "16"});
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return under_band_changed(shot) > 200; },
                              std::chrono::seconds(10)))
      << "no tooltip";
  keep_screenshot("overlays_tooltip");
  xdotool({"mousemove", std::to_string(before.width / 2), std::to_string(before.height / 2)});
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return under_band_changed(shot) < 50; },
                              std::chrono::seconds(15)))
      << "the tooltip stayed";
}

// A window that opens under a resting pointer knows where the pointer is: the tooltip of the
// button under it shows with no move.
class PointerAtStartDisplayTest : public ::testing::Test, protected host::testing::AppWindow {};

TEST_F(PointerAtStartDisplayTest, TheButtonUnderARestingPointerShowsItsTooltip) {
  constexpr int kScreenWidth = 1280;  // the test display's
  xdotool({"mousemove", std::to_string(kScreenWidth - 23), "16"});
  ASSERT_TRUE(launch(VEXA_PROGRAM)) << vexa_->take_err();
  ASSERT_TRUE(wait_for_first_frame());
  // The band under the button is the black terminal until the tooltip covers it.
  EXPECT_TRUE(wait_for_screen(
      [&](const Screenshot& shot) {
        int lit = 0;
        for (int y = 36; y < 140; ++y) {
          for (int x = shot.width - 400; x < shot.width; ++x) {
            const auto [r, g, b] = shot.at(x, y);
            lit += (r | g | b) != 0 ? 1 : 0;
          }
        }
        return lit > 200;
      },
      std::chrono::seconds(10)))
      << "no tooltip";
}

// A page's tab (the Containers page) is previewed in the session list as its title and subtitle.
class PagePreviewDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"VEXA_TEST_APPLET=15"})) << vexa_->take_err();
  }
};

bool light(int r, int g, int b) { return r > 150 && g > 150 && b > 150; }

TEST_F(PagePreviewDisplayTest, APageTabsPreviewShowsItsTitle) {
  // Each step once the one before has been drawn.
  ASSERT_TRUE(wait_for_still_screen());
  key("ctrl+shift+t");
  ASSERT_TRUE(wait_for_still_screen());
  key("ctrl+shift+o");
  ASSERT_TRUE(wait_for_still_screen());
  const Screenshot shell_selected = screenshot();
  key("Up");
  // Right of the list, where the shell's card was.
  const auto card_changed = [&](const Screenshot& shot) {
    int changed = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = shot.width * 3 / 10; x < shot.width; ++x) {
        const auto [r, g, b] = shot.at(x, y);
        const auto [sr, sg, sb] = shell_selected.at(x, y);
        changed += (light(r, g, b) != light(sr, sg, sb)) ? 1 : 0;
      }
    }
    return changed > 150;
  };
  const bool text_shown = wait_for_screen(card_changed);
  keep_screenshot("overlays_page_preview");
  EXPECT_TRUE(text_shown) << "no text in the page's preview";
  key("Escape");
}

}  // namespace
}  // namespace vexa::main
