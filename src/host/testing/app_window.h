// A window test's program: a display of its own, a temporary HOME, the program started there
// with its settings, and the xdotool, screenshot and waiting steps the tests drive it by.
// Window test fixtures derive from it beside ::testing::Test and use its members directly.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/testing/child_process.h"
#include "host/testing/screenshot.h"
#include "host/testing/test_display.h"

namespace vexa::host::testing {

inline constexpr const char* kBlackTheme = "[theme]\npreset=Black\n";

class AppWindow {
 public:
  // layout: as TestDisplay takes it.
  explicit AppWindow(const std::string& layout = "us");
  // Stops the program and removes the home folder.
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

 protected:
  // Writes settings to vexa.ini, starts the program with XDG_CONFIG_HOME under the home folder,
  // HOME, SHELL=/bin/bash and no VEXA_SCALE (changes: more, as environment_with takes them,
  // later ones winning), waits for its window and activates it. False when no window showed.
  [[nodiscard]] bool launch(const std::string& program, const std::vector<std::string>& changes = {},
                            const std::string& settings = kBlackTheme);
  [[nodiscard]] std::filesystem::path settings_file() const;

  std::string xdotool(std::vector<std::string> args) const;
  void key(const std::string& keys) const;  // with --clearmodifiers
  void type(const std::string& text, int delay_ms = 5) const;
  // Activates the window, types the text and presses Return.
  void type_line(const std::string& text) const;
  void click(int x, int y, const std::string& button = "1") const;
  // The middle of a window (any program's) on the screen, from xdotool's geometry.
  [[nodiscard]] std::pair<int, int> window_centre(const std::string& window) const;
  // Presses the left button at `from`, moves to `to` in small steps (as a hand does, so that
  // drags between programs see every position) and lets go there.
  void drag_pointer(std::pair<int, int> from, std::pair<int, int> to) const;

  [[nodiscard]] Screenshot screenshot() const { return take_screenshot(display_); }
  // Kept under the build tree's screenshots folder (or $VEXA_SCREENSHOT_DIR) for a person.
  void keep_screenshot(const std::string& name) const { save_screenshot(display_, name); }
  bool wait_for_screen(const std::function<bool(const Screenshot&)>& check,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool wait_until(const std::function<bool()>& check,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  // Waits until the window has drawn its first frame, in the Black preset: the band shows its
  // blue accent. A pointer move that comes before it can be lost to the window.
  bool wait_for_first_frame() const;
  // Waits until two screenshots in a row are the same: what was being drawn has been drawn.
  bool wait_for_still_screen(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  // Quits through the program's own question: asks the window manager to close the window,
  // confirms "Quit vexa?" with the keyboard, and waits for the process to end. The time from the
  // confirming key to the end, or none when the process had not ended 30 s later; the process is
  // gone either way.
  std::optional<std::chrono::milliseconds> quit_through_question();
  // The first line of a file under the home folder once it holds one; empty after 30 s.
  std::string wait_for_file(const std::filesystem::path& name) const;

  TestDisplay display_;
  std::filesystem::path dir_;  // the program's HOME
  std::unique_ptr<BackgroundChild> vexa_;
  std::string window_;
};

}  // namespace vexa::host::testing
