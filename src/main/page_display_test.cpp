// Pages, prompts and the terminal's menu in the real window on an X server: the test page over
// the first tab answers clicks (select, then open), Tab, Enter, Page Down and key letters; its
// question is a dialog centred on a scrim over the page; and a shell's context menu copies the
// selection to the system clipboard and pastes from it.
#include "app/model/settings.h"
#include "host/testing/app_window.h"
#include "render/ui_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

namespace vexa::main {
namespace {

using host::testing::near_color;
using host::testing::PixelBox;
using host::testing::program_path;
using host::testing::Screenshot;

constexpr auto kDeadline = std::chrono::seconds(30);

render::UiPalette palette() {
  return render::build_ui_palette(app::Settings::defaults(true).appearance(), true);
}

// The tab band's marks may take the row tint too: bands are looked for below it.
constexpr int kTabBandHeight = 40;

PixelBox tint_box_below_tabs(Screenshot shot) {
  const auto band = static_cast<std::size_t>(3 * shot.width * kTabBandHeight);
  std::fill_n(shot.rgb.begin(), std::min(band, shot.rgb.size()), '\0');
  const terminal::Rgb8 tint = palette().accent_tint.rgb;
  return shot.box(near_color(tint.r, tint.g, tint.b), 50);
}

class PageDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void start(const char* program) {
    std::ofstream(dir_ / ".bashrc") << "PS1='$ '\n";
    ASSERT_TRUE(launch(program, {"VEXA_TEST_PAGE_LOG=" + (dir_ / "events").string()})) << vexa_->take_err();
  }

  // The events the test page wrote so far.
  std::vector<std::string> events() {
    std::ifstream in(dir_ / "events");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool wait_for_event(const std::string& event) {
    return wait_until([&] { return std::ranges::count(events(), event) > 0; });
  }
  // The focused row's band, once it shows wide enough.
  PixelBox wait_for_band() {
    PixelBox band;
    wait_for_screen([&](const Screenshot& shot) {
      band = tint_box_below_tabs(shot);
      return !band.empty() && band.right - band.left > 200;
    });
    return band;
  }
  std::string clipboard() {
    return display_.run({program_path("xclip"), "-o", "-selection", "clipboard"}).out;
  }
  // Opens the test page and its first row's Pick Files, and waits until the picker has the
  // keyboard focus (it is the active window) and is drawn.
  ::testing::AssertionResult open_picker() {
    start(VEXA_PAGE_DEMO);
    if (!wait_for_event("opened")) return ::testing::AssertionFailure() << "the page never opened";
    key("Down");  // shows the focus on the first row
    const PixelBox row = wait_for_band();
    if (row.empty()) return ::testing::AssertionFailure() << "no focused row";
    const Screenshot focused = screenshot();
    click((row.left + row.right) / 2, (row.top + row.bottom) / 2, "3");
    if (!wait_for_screen([&](const Screenshot& now) { return now.rgb != focused.rgb; }))
      return ::testing::AssertionFailure() << "no menu";
    key("Down");
    key("Down");
    key("Down");  // Rename, Delete, Pick Files
    key("Return");
    if (!wait_for_event("pick")) return ::testing::AssertionFailure() << vexa_->take_err();
    if (!wait_until([&] {
          const std::string active = xdotool({"getactivewindow"});
          return !active.empty() && active.substr(0, active.find('\n')) != window_;
        })) {
      return ::testing::AssertionFailure() << "the picker never took the focus";
    }
    wait_for_still_screen();
    return ::testing::AssertionSuccess();
  }
  // The page's question, asked with its key letter once the page shows its keyboard focus: the
  // page before and the dialog after, with their surface-coloured boxes. The scrim dims the
  // page's surface, so what keeps that colour is the dialog's box, inside the page's.
  struct Question {
    bool shown = false;
    Screenshot page;
    Screenshot dialog;
    PixelBox page_box;
    PixelBox box;
  };
  Question ask() {
    Question q;
    const terminal::Rgb8 surface = palette().surface.rgb;
    const auto on_surface = near_color(surface.r, surface.g, surface.b, 1);
    if (!wait_for_event("opened")) return q;
    key("Down");  // shows the keyboard focus
    if (wait_for_band().empty()) return q;
    if (!wait_for_screen([&](const Screenshot& shot) {
          q.page = shot;
          return shot.count(on_surface) > 50'000;
        })) {
      return q;
    }
    key("a");  // the key letter of "Ask"
    if (!wait_for_event("ask")) return q;
    q.page_box = q.page.box(on_surface, 100);
    q.shown = wait_for_screen([&](const Screenshot& shot) {
      q.dialog = shot;
      q.box = shot.box(on_surface, 100);
      return !q.box.empty() && q.box.left > q.page_box.left + 10 && q.box.right < q.page_box.right - 10;
    });
    return q;
  }
  // Drags the left button from one point to another, past the drag threshold on the way; true
  // when the highlight's blue grows in the rows from y0 down to y1, between left and right.
  bool drag_selects(int x0, int y0, int x1, int y1, int left, int right) {
    const auto lit = [&](const Screenshot& shot) {
      return shot.count_in(left, y0 - 10, right, y1 + 10, [](int r, int, int b) { return b > r + 40 && b > 90; });
    };
    const int before = lit(screenshot());
    xdotool({"mousemove", std::to_string(x0), std::to_string(y0)});
    xdotool({"mousedown", "1"});
    xdotool({"mousemove", std::to_string(x0 + 40), std::to_string(y0 + 10)});
    xdotool({"mousemove", std::to_string(x1), std::to_string(y1)});
    xdotool({"mouseup", "1"});
    return wait_for_screen([&](const Screenshot& shot) { return lit(shot) > before + 500; });
  }
  // Ctrl+C, then the clipboard once it holds `part` (what it holds after the deadline).
  std::string copy_until(const std::string& part) {
    key("ctrl+c");
    std::string copied;
    wait_until([&] { return (copied = clipboard()).find(part) != std::string::npos; }, kDeadline);
    return copied;
  }
};

// A click focuses a row, a second one opens it; keys move the focus, Tab reaches the buttons,
// Enter presses one, Page Down moves a page of rows.
TEST_F(PageDisplayTest, TheTestPageAnswersClicksAndKeys) {
  start(VEXA_PAGE_DEMO);
  ASSERT_TRUE(wait_for_event("opened"));
  key("Down");  // shows the focus on the first row
  const PixelBox first = wait_for_band();
  ASSERT_FALSE(first.empty()) << "the focused row's colour never showed";
  host::testing::save_screenshot(display_, "test_page");
  const int middle = (first.left + first.right) / 2;
  const int height = first.bottom - first.top + 1;
  click(middle, (first.top + first.bottom) / 2);
  EXPECT_TRUE(wait_for_event("activate 0")) << "a click on the focused row opens it";
  click(middle, (first.top + first.bottom) / 2 + height);
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) {
    return tint_box_below_tabs(shot).top >= first.top + height - 2;
  })) << "the first click on another row only moves the focus there";
  EXPECT_EQ(events().size(), 2u);
  click(middle, (first.top + first.bottom) / 2 + height);
  EXPECT_TRUE(wait_for_event("activate 1"));

  key("Next");  // after the clicks, the first key only shows the keyboard focus
  key("Next");
  const PixelBox paged = wait_for_band();
  EXPECT_GT(paged.top + paged.bottom, first.top + first.bottom + 2 * height)
      << "Page Down moved the focus down a page";
  key("Return");
  wait_until([&] { return events().size() >= 4; }, kDeadline);
  ASSERT_EQ(events().size(), 4u);
  EXPECT_TRUE(events().back().starts_with("activate ")) << events().back();
  EXPECT_NE(events().back(), "activate 1");
  key("Tab");
  key("Tab");
  key("Return");  // "Done" closes the page
  EXPECT_TRUE(wait_for_event("closed 40"));
}

// The question of a page is a dialog centred on a scrim over the page: key letters and Enter
// answer it, Escape drops it, and its long body scrolls.
TEST_F(PageDisplayTest, APromptIsADialogOverThePage) {
  start(VEXA_PAGE_DEMO);
  const terminal::Rgb8 surface = palette().surface.rgb;
  const Question asked = ask();
  ASSERT_TRUE(asked.shown);
  const Screenshot& page = asked.page;
  const Screenshot& dialog = asked.dialog;
  const PixelBox& page_box = asked.page_box;
  const PixelBox& box = asked.box;
  host::testing::save_screenshot(display_, "prompt");
  EXPECT_LE(std::abs((box.left + box.right) - dialog.width), 6) << "centred across";
  EXPECT_LE(std::abs((box.top + box.bottom) - dialog.height), 6) << "centred down";
  // Beside the box the page is dimmed: only edges of dimmed glyphs land on the surface colour.
  EXPECT_LT(dialog.count_in(page_box.left, page_box.top, box.left - 2, page_box.bottom,
                            near_color(surface.r, surface.g, surface.b, 1)),
            200);
  EXPECT_GT(page.count_in(page_box.left, page_box.top, box.left - 2, page_box.bottom,
                          near_color(surface.r, surface.g, surface.b, 1)),
            1000);

  // A page of the body further on, the box shows other text.
  const int body_top = box.top + (box.bottom - box.top) / 4;
  const int body_bottom = box.top + (box.bottom - box.top) * 3 / 4;
  const auto text_pixels = [&](const Screenshot& shot) {
    return shot.count_in(box.left, body_top, box.right, body_bottom,
                         [](int r, int g, int b) { return r + g + b > 400; });
  };
  const int before = text_pixels(dialog);
  key("Next");
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return text_pixels(shot) != before; }));

  key("Escape");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) {
    return shot.count(near_color(surface.r, surface.g, surface.b, 1)) ==
           page.count(near_color(surface.r, surface.g, surface.b, 1));
  })) << "Escape drops the question";
  key("a");
  key("Return");
  EXPECT_TRUE(wait_for_event("confirmed"));
}

// A drag over the question's body selects its text; Ctrl+C puts it on the system clipboard.
TEST_F(PageDisplayTest, ADragOverTheDialogBodyCopiesItsText) {
  start(VEXA_PAGE_DEMO);
  const Question asked = ask();
  ASSERT_TRUE(asked.shown);
  const PixelBox& box = asked.box;
  const int y = box.top + (box.bottom - box.top) / 3;
  EXPECT_TRUE(drag_selects(box.left + 20, y, box.right - 20, y + 60, box.left, box.right))
      << "the selection is drawn";
  keep_screenshot("dialog-selection");
  const std::string copied = copy_until("of the question");
  EXPECT_NE(copied.find("Line "), std::string::npos) << copied;
  EXPECT_NE(copied.find('\n'), std::string::npos) << "more than one line: " << copied;
}

// On the page's document a drag selects lines; the highlight shows and Ctrl+C copies them.
TEST_F(PageDisplayTest, ADragOverThePageDocumentCopiesItsText) {
  start(VEXA_PAGE_DEMO);
  ASSERT_TRUE(wait_for_event("opened"));
  const Screenshot rows = screenshot();
  key("ctrl+Next");  // the Document tab
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != rows.rgb; }));
  const int x = rows.width / 2;
  const int y = rows.height / 2;
  EXPECT_TRUE(drag_selects(x - 150, y, x + 100, y + 50, 0, rows.width)) << "the selection is drawn";
  keep_screenshot("page-selection");
  const std::string copied = copy_until("of the test document");
  EXPECT_NE(copied.find("of the test document\nLine "), std::string::npos) << copied;
}

// A right click on the page's selection opens its menu; Copy reaches the system clipboard and
// leaves no highlight behind.
TEST_F(PageDisplayTest, TheSelectionMenuCopiesThePageSelection) {
  start(VEXA_PAGE_DEMO);
  ASSERT_TRUE(wait_for_event("opened"));
  display_.run({"/bin/sh", "-c", "printf before | " + program_path("xclip") + " -selection clipboard"});
  const Screenshot rows = screenshot();
  key("ctrl+Next");  // the Document tab
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != rows.rgb; }));
  const int x = rows.width / 2;
  const int y = rows.height / 2;
  ASSERT_TRUE(drag_selects(x - 150, y, x + 100, y + 50, 0, rows.width));
  const Screenshot selected = screenshot();
  click(x, y + 25, "3");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != selected.rgb; }))
      << "the right click opens the menu";
  keep_screenshot("selection-menu");
  key("Down");
  key("Return");
  std::string copied;
  wait_until([&] { return (copied = clipboard()).find("of the test document\nLine ") != std::string::npos; },
             kDeadline);
  EXPECT_NE(copied.find("of the test document\nLine "), std::string::npos) << copied;
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) {
    return tint_box_below_tabs(shot).empty() ||
           tint_box_below_tabs(shot).bottom - tint_box_below_tabs(shot).top < 10;
  })) << "the highlight went with the copy";
}

// The wheel scrolls the page's document down and back to its top.
TEST_F(PageDisplayTest, TheWheelScrollsThePageDocument) {
  start(VEXA_PAGE_DEMO);
  ASSERT_TRUE(wait_for_event("opened"));
  const Screenshot rows = screenshot();
  key("ctrl+Next");  // the Document tab
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != rows.rgb; }));
  // The middle of the window, where the document's lines are: the shell behind the page may
  // still be drawing its prompt meanwhile.
  const auto middle = [](const Screenshot& shot) {
    std::string rows;
    const auto row_bytes = static_cast<std::size_t>(shot.width) * 3;
    for (int y = shot.height / 3; y < shot.height * 2 / 3; ++y) {
      rows += shot.rgb.substr(y * row_bytes + row_bytes / 3, row_bytes / 3);
    }
    return rows;
  };
  // The same middle twice in a row: the tab's switch has been drawn, or the scroll has stopped.
  std::string shown;
  const auto middle_still = [&] {
    return wait_until([&] {
      std::string now = middle(screenshot());
      return std::exchange(shown, now) == now;
    });
  };
  ASSERT_TRUE(middle_still());
  const std::string document = shown;
  xdotool({"mousemove", std::to_string(rows.width / 2), std::to_string(rows.height / 2), "click",
           "5", "click", "5", "click", "5"});
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return middle(shot) != document; }))
      << "the document scrolled";
  ASSERT_TRUE(middle_still());
  xdotool({"click", "4", "click", "4", "click", "4"});
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return middle(shot) == document; }))
      << "and back to its top";
}

// A shell's context menu: with a selection Copy is the first choice and reaches the system
// clipboard; without one Paste is, and types the clipboard into the shell.
TEST_F(PageDisplayTest, TheTerminalMenuCopiesAndPastes) {
  start(VEXA_PROGRAM);
  ASSERT_TRUE(wait_for_screen([](const Screenshot& shot) {
    return shot.count([](int r, int g, int b) { return r > 150 && g > 150 && b > 150; }) > 20;
  }));
  display_.run({"/bin/sh", "-c", "printf before | " + program_path("xclip") + " -selection clipboard"});
  xdotool({"type", "--delay", "5", "copy me"});
  // The selection keys act where the shell's cursor is: wait until its echo has been drawn.
  wait_for_still_screen(kDeadline);
  for (int i = 0; i < 7; ++i) key("shift+Left");
  const Screenshot before_menu = screenshot();
  click(300, 300, "3");
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != before_menu.rgb; }))
      << "the right click opens the menu";
  host::testing::save_screenshot(display_, "terminal_menu");
  key("Down");
  key("Return");
  std::string copied;
  wait_until([&] { return (copied = clipboard()) == "copy me"; }, kDeadline);
  EXPECT_EQ(copied, "copy me");

  key("Escape");  // the selection goes
  key("ctrl+u");
  display_.run({"/bin/sh", "-c", "printf 'touch pasted' | " + program_path("xclip") + " -selection clipboard"});
  click(300, 300, "3");
  key("Down");  // Find
  key("Down");  // Paste
  key("Return");
  key("Return");
  EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(dir_ / "pasted"); }, kDeadline));
}

// A row's Pick Files opens the file picker, which leaves the window running; the path typed
// into the picker comes back to the page.
TEST_F(PageDisplayTest, ThePickedFileComesBackToThePage) {
  std::ofstream(dir_ / "chosen file.txt") << "x";
  ASSERT_TRUE(open_picker());
  host::testing::save_screenshot(display_, "file_picker");
  key("ctrl+l");
  type((dir_ / "chosen file.txt").string());
  key("Return");
  EXPECT_TRUE(wait_for_event("picked chosen file.txt")) << vexa_->take_err();
  EXPECT_TRUE(wait_for_event("picked all"));
}

// A picker closed with Escape gives the keyboard back to the window: the next key reaches the
// page without a click.
TEST_F(PageDisplayTest, TheKeysReachThePageOnceThePickerCloses) {
  ASSERT_TRUE(open_picker());
  key("Escape");
  ASSERT_TRUE(wait_for_event("picker closed")) << vexa_->take_err();
  key("Return");  // opens the focused row
  EXPECT_TRUE(wait_for_event("activate 0")) << "the key never reached the page";
}

}  // namespace
}  // namespace vexa::main
