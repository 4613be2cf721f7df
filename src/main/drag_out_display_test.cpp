// Remote items dragged out of the real window onto another program (a small GTK window that
// takes file drops, as a file manager does), against a real sshd on loopback: the receiver gets
// local copies of a dragged file and of a dragged folder with its contents, fetched from the
// server only once it asked for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/model/settings.h"
#include "host/testing/app_window.h"
#include "render/ui_palette.h"
#include "ssh_client/testing/sshd.h"

namespace vexa::main {
namespace {

using host::testing::BackgroundChild;
using host::testing::near_color;
using host::testing::PixelBox;
using host::testing::Screenshot;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DragOutDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(served_ / "docs");
    std::ofstream(served_ / "docs" / "inner.txt") << "inside the folder\n";
    std::ofstream(served_ / "notes.txt") << "remote notes\n";
    // The server's file service starts in the served folder, so the listing is known.
    test_support::SshdOptions options;
    options.extra = {"ForceCommand internal-sftp -d " + served_.string()};
    server_ = std::make_unique<test_support::Sshd>(options);
    ASSERT_TRUE(server_->running()) << server_->log();
    std::filesystem::create_directories(dir_ / ".ssh");
    std::ofstream(dir_ / ".ssh" / "config") << server_->config_entry("box");
    std::ofstream(dir_ / ".ssh" / "known_hosts") << server_->known_hosts_line() << "\n";
  }
  // The rows of the folder: the browser's tab shows them, the focused one in the accent. The tab
  // band above (at most 48 pixels at scale 1) marks its tabs in the accent too: it is left out.
  PixelBox focused_row() const {
    const render::Rgba accent = render::build_ui_palette(app::Settings::defaults(true).appearance(), true).accent.rgba;
    const auto byte = [](float c) { return static_cast<int>(c * 255.0f + 0.5f); };
    Screenshot shot = screenshot();
    const std::size_t band =
        std::min(shot.rgb.size(), static_cast<std::size_t>(48 * shot.width * 3));
    std::fill_n(shot.rgb.begin(), band, '\0');
    return shot.box(near_color(byte(accent.r), byte(accent.g), byte(accent.b), 8), 40);
  }
  // Drags the focused row onto a new drop window; the paths it was given, a line each.
  std::string drag_focused_row_out(const std::string& name) {
    const std::filesystem::path out = dir_ / (name + ".dropped");
    BackgroundChild target({VEXA_DRAG_DEMO, "target", out.string()}, display_.environment());
    const std::string target_window = display_.wait_for_window("vexa-drop-target");
    if (target_window.empty()) return "no drop window: " + target.take_err();
    xdotool({"windowmove", "--sync", target_window, "1000", "560"});
    // Kept over the window, which a press raises.
    display_.run({host::testing::program_path("wmctrl"), "-i", "-r", target_window, "-b", "add,above"});
    wait_until([&] {
      return display_
                 .run({host::testing::program_path("xprop"), "-id", target_window, "_NET_WM_STATE"})
                 .out.find("_NET_WM_STATE_ABOVE") != std::string::npos;
    });
    const PixelBox row = focused_row();
    if (row.empty()) return "no focused row";
    drag_pointer({(row.left + row.right) / 2, (row.top + row.bottom) / 2}, window_centre(target_window));
    std::string dropped;
    wait_until([&] { return !(dropped = read_text(out)).empty(); });
    keep_screenshot("drag_out_" + name);
    return dropped;
  }

  std::filesystem::path served_ = dir_ / "served";
  std::unique_ptr<test_support::Sshd> server_;
};

TEST_F(DragOutDisplayTest, AFileAndAFolderDraggedOntoAnotherProgramArriveThere) {
  ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"SHELL=/bin/sh", "VEXA_TEST_APPLET=1"}))
      << vexa_->take_err();
  // The saved servers are read after the page shows: a key before the row is there is lost.
  key("Down");
  ASSERT_TRUE(wait_until([&] { return !focused_row().empty(); })) << "no server row" << vexa_->take_err();
  const Screenshot before_menu = screenshot();
  key("shift+F10");  // the server's menu: Terminal, Files, Port Forwarding
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != before_menu.rgb; }))
      << "the server's menu did not open";
  key("Down");
  key("Down");
  key("Return");
  // The listing's first row, "..", takes the focus when the listing comes; Down then focuses the
  // folder below it.
  PixelBox parent_row;
  ASSERT_TRUE(wait_until([&] { return !(parent_row = focused_row()).empty(); }))
      << "the folder was never listed" << vexa_->take_err();
  key("Down");
  PixelBox folder_row;
  ASSERT_TRUE(wait_until([&] {
    folder_row = focused_row();
    return !folder_row.empty() && folder_row.top > parent_row.top;
  })) << "Down did not reach the folder";
  keep_screenshot("drag_out_folder_page");

  const std::string folder = drag_focused_row_out("folder");
  ASSERT_FALSE(folder.empty()) << vexa_->take_err();
  const std::filesystem::path docs = folder.substr(0, folder.find('\n'));
  EXPECT_EQ(docs.filename(), "docs") << folder;
  EXPECT_EQ(read_text(docs / "inner.txt"), "inside the folder\n");

  // The drag's press left the page in pointer mode: the first key only shows the focus.
  key("Down");
  key("Down");  // the file
  ASSERT_TRUE(wait_until([&] { return focused_row().top > folder_row.top; }))
      << "the file's row never took the focus";
  const std::string file = drag_focused_row_out("file");
  const std::filesystem::path notes = file.substr(0, file.find('\n'));
  EXPECT_EQ(notes.filename(), "notes.txt") << file;
  EXPECT_EQ(read_text(notes), "remote notes\n");
}

}  // namespace
}  // namespace vexa::main
