// The way to an SSH server in the real window, against a real sshd on loopback under a
// temporary HOME: the servers page lists the configuration's Host entries, Enter on a row
// connects, the host-key question and the sign-in page are answered with keys, and the shell
// tab that opens runs what is typed (it leaves a marker file on this machine). Files from a
// row's menu opens the server's folder: a text file opens in the viewer, a rename goes through
// the name form, and a delete runs through the queue after its question.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/model/settings.h"
#include "base/testing/peer_missing.h"
#include "host/testing/app_window.h"
#include "render/ui_palette.h"
#include "ssh_client/testing/pam_sshd.h"
#include "ssh_client/testing/sshd.h"
#include "vt/testing/libpng_codec.h"

namespace vexa::main {
namespace {

using host::testing::near_color;
using host::testing::PixelBox;
using host::testing::Screenshot;

bool light(int r, int g, int b) { return r > 150 && g > 150 && b > 150; }

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SshPagesDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void type(const std::string& text) { AppWindow::type(text, 20); }
  // The box of a dialog or a page card: the surface colour, found only in a box inside the
  // window; empty when none shows.
  PixelBox dialog_box(const Screenshot& shot) const {
    const PixelBox box = shot.box(
        near_color(palette_.surface.rgb.r, palette_.surface.rgb.g, palette_.surface.rgb.b, 1), 100);
    if (box.empty() || box.left <= shot.width / 6 || box.right >= shot.width - shot.width / 6)
      return {};
    return box;
  }
  bool dialog_shown() { return !dialog_box(screenshot()).empty(); }
  // What the left of the focused row of a list shows (its box in the accent: the name's start),
  // wherever the row is drawn and however wide; empty while no row is focused.
  std::string focused_row(const Screenshot& shot) const {
    const render::Rgba accent = palette_.accent.rgba;
    const auto byte = [](float c) { return static_cast<int>(c * 255.0f + 0.5f); };
    const PixelBox row =
        shot.box(near_color(byte(accent.r), byte(accent.g), byte(accent.b), 8), 40);
    return row.empty() ? std::string()
                       : shot.pixels_in(row.left, row.top, row.left + 200, row.bottom + 1);
  }

  const render::UiPalette palette_ =
      render::build_ui_palette(app::Settings::defaults(true).appearance(), true);
};

TEST_F(SshPagesDisplayTest, ServersPageConnectTrustSignInAndShell) {
  const auto user = test_support::password_user();
  if (!user) VEXA_PEER_MISSING() << "needs root to make the test user";
  test_support::Sshd server(test_support::pam_password_options());
  ASSERT_TRUE(server.running()) << server.log();

  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all | std::filesystem::perms::others_all |
                                         std::filesystem::perms::group_all);
  std::filesystem::create_directories(dir_ / ".ssh");
  std::ofstream(dir_ / ".ssh" / "config") << "Host box\n  HostName 127.0.0.1\n  Port " << server.port()
                                          << "\n  User " << user->name << "\n  IdentitiesOnly yes\n";
  const std::filesystem::path marker = dir_ / "shell-ran";

  ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"SHELL=/bin/sh", "VEXA_TEST_APPLET=1"})) << vexa_->take_err();
  wait_for_still_screen();
  host::testing::save_screenshot(display_, "ssh_servers_page");

  key("Down");  // the keyboard focus on the only row
  key("Return");
  ASSERT_TRUE(wait_until([&] { return dialog_shown(); })) << "the host-key question never showed";
  host::testing::save_screenshot(display_, "ssh_host_key_prompt");
  const Screenshot question = screenshot();
  const PixelBox asked = dialog_box(question);
  key("Return");  // Trust
  ASSERT_TRUE(wait_until([&] {
    return read_text(dir_ / ".ssh" / "known_hosts").find(server.host_public_key().substr(0, 40)) != std::string::npos;
  }));

  // The reconnect fails to sign in without a password: the sign-in page asks for it, in a box
  // that shows other than the question's.
  const auto question_shows = [&](const Screenshot& now) {
    return now.pixels_in(asked.left, asked.top, asked.right + 1, asked.bottom + 1) ==
           question.pixels_in(asked.left, asked.top, asked.right + 1, asked.bottom + 1);
  };
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) {
    return !dialog_box(now).empty() && !question_shows(now);
  })) << "the sign-in page never showed";
  host::testing::save_screenshot(display_, "ssh_sign_in_page");
  type(user->password);
  wait_for_still_screen();
  keep_screenshot("ssh_sign_in_typed");
  key("Return");
  ASSERT_TRUE(wait_until([&] { return !dialog_shown(); })) << "the sign-in page stayed";
  // Connect has put the new session in the tab: what is typed now waits there for its shell.
  type("touch " + marker.string());
  key("Return");
  EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(marker); })) << server.log() << vexa_->take_err();
  host::testing::save_screenshot(display_, "ssh_shell_tab");
}

TEST_F(SshPagesDisplayTest, FilesOpenTheViewerRenameAndDelete) {
  const std::filesystem::path served = dir_ / "served";
  std::filesystem::create_directories(served);
  std::ofstream(served / "notes.txt") << "remote notes, first line\nsecond line\n";
  // The server's file service starts in the served folder, so its listing is known.
  test_support::SshdOptions options;
  options.extra = {"ForceCommand internal-sftp -d " + served.string()};
  test_support::Sshd server(options);
  ASSERT_TRUE(server.running()) << server.log();
  std::filesystem::create_directories(dir_ / ".ssh");
  std::ofstream(dir_ / ".ssh" / "config") << server.config_entry("box");
  std::ofstream(dir_ / ".ssh" / "known_hosts") << server.known_hosts_line() << "\n";

  ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"SHELL=/bin/sh", "VEXA_TEST_APPLET=1"}))
      << vexa_->take_err();

  key("Down");
  key("shift+F10");  // the row's menu: Terminal, Files, Port Forwarding
  key("Down");
  key("Down");
  key("Return");
  // The listing's first row, "..", takes the focus when the listing comes; Down then focuses
  // notes.txt, the only file.
  std::string parent_row;
  ASSERT_TRUE(wait_until([&] { return !(parent_row = focused_row(screenshot())).empty(); }))
      << "the folder was never listed" << vexa_->take_err();
  key("Down");
  std::string notes_row;
  ASSERT_TRUE(wait_until([&] {
    notes_row = focused_row(screenshot());
    return !notes_row.empty() && notes_row != parent_row;
  })) << "Down did not reach notes.txt";
  keep_screenshot("remote_folder_browser");

  const Screenshot listed = screenshot();
  key("Return");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) { return now.rgb != listed.rgb; }))
      << "no viewer";
  wait_for_still_screen();
  keep_screenshot("remote_file_viewer");
  // The keys are handled in order: the viewer closes and the row's menu opens on the page.
  key("Escape");

  key("shift+F10");  // Open, Copy Path, Download, Rename, Move, Delete
  for (int i = 0; i < 4; ++i) key("Down");
  key("Return");
  key("ctrl+a");
  type("renamed.txt");
  keep_screenshot("remote_rename_form");
  key("Return");
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(served / "renamed.txt"); }))
      << "the rename never reached the server" << vexa_->take_err();
  EXPECT_FALSE(std::filesystem::exists(served / "notes.txt"));
  // The page lists the folder again after the rename: the focused row then shows the new name.
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) {
    const std::string row = focused_row(now);
    return !row.empty() && row != notes_row;
  })) << "the renamed row never showed";

  key("shift+F10");
  for (int i = 0; i < 6; ++i) key("Down");
  key("Return");  // Delete asks first
  ASSERT_TRUE(wait_until([&] { return dialog_shown(); })) << "the delete question never showed";
  keep_screenshot("remote_delete_question");
  key("Return");
  ASSERT_TRUE(wait_until([&] { return !std::filesystem::exists(served / "renamed.txt"); }))
      << "the delete never ran" << vexa_->take_err();
  wait_for_still_screen();
  keep_screenshot("remote_queue_banner");

  // With the folder open, quitting ends the program within 2 s.
  const auto took = quit_through_question();
  ASSERT_TRUE(took.has_value()) << "still running";
  EXPECT_LT(*took, std::chrono::milliseconds(2000));
}

// A picture that xclip holds, pasted into the SSH tab: the question names the server and shows
// where it goes; Upload sends it and types its remote path, which the shell moves back here.
TEST_F(SshPagesDisplayTest, APastedPictureGoesToTheServerAndItsPathIsTyped) {
  test_support::Sshd server;
  ASSERT_TRUE(server.running()) << server.log();
  std::filesystem::create_directories(dir_ / ".ssh");
  std::ofstream(dir_ / ".ssh" / "config") << server.config_entry("box");
  std::ofstream(dir_ / ".ssh" / "known_hosts") << server.known_hosts_line() << "\n";
  const std::string png = vt::testing::encode_png(64, 48, [](std::uint32_t y, std::uint8_t* row) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      row[4 * x] = static_cast<std::uint8_t>(x * 4);
      row[4 * x + 1] = static_cast<std::uint8_t>(y * 5);
      row[4 * x + 2] = 200;
      row[4 * x + 3] = 255;
    }
  });
  const std::filesystem::path picture = dir_ / "picture.png";
  std::ofstream(picture, std::ios::binary) << png;
  const std::filesystem::path copied = dir_ / "copied back.png";

  // The cursor holds still, so the screen changes only with what the session writes.
  ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"SHELL=/bin/sh", "VEXA_TEST_APPLET=1"},
                     std::string(host::testing::kBlackTheme) + "[terminal.cursor]\nblink=false\n"))
      << vexa_->take_err();
  key("Down");
  key("Return");  // the shell tab of the only server; what is typed waits there for its shell
  const std::filesystem::path ready = dir_ / "ready";
  type("touch " + ready.string());
  key("Return");
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(ready); })) << server.log() << vexa_->take_err();

  // xclip stays behind to serve the picture; its output must not hold the pipe open.
  std::string serve = "xclip -selection clipboard -t image/png -i '";
  serve.append(picture.string()).append("' >/dev/null 2>&1");
  display_.run({"/bin/sh", "-c", serve});
  type("mv ");  // the server's copy goes, since the server is this machine
  key("ctrl+shift+v");
  ASSERT_TRUE(wait_until([&] { return dialog_shown(); })) << "the upload question never showed" << vexa_->take_err();
  keep_screenshot("ssh_picture_upload_question");
  key("Return");  // Upload
  // The path is typed once the upload has ended: the terminal's lines above the question's
  // place gain its characters.
  const auto typed = [](const Screenshot& shot) {
    return shot.count_in(0, 40, shot.width / 2, 300, light);
  };
  int unasked = 0;
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& now) {
    unasked = typed(now);
    return dialog_box(now).empty();
  })) << "the upload question stayed";
  wait_for_screen([&](const Screenshot& now) { return typed(now) > unasked + 600; });
  keep_screenshot("ssh_picture_path_typed");
  std::string destination(1, '\'');
  destination.append(copied.string()).push_back('\'');
  type(destination);
  key("Return");
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(copied) && read_text(copied).size() == png.size(); }))
      << "the typed path was not the picture" << vexa_->take_err();
  EXPECT_EQ(read_text(copied), png);
}

}  // namespace
}  // namespace vexa::main
