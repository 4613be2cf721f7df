/*
 * Brings up an X server with a keyboard layout and a window manager for a test, and runs programs
 * on it. The constructor works in a fixed order: the server first, as its display number names the
 * display for everything after it, then the keymap, then openbox. run() and wait_for_window()
 * start their tools with environment(), which points them at this display.
 */
#include "host/testing/test_display.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vexa::host::testing {

std::string program_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  // Folders are tried in PATH order and the first executable match wins; finding none throws, so
  // callers never get an empty path.
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  throw std::runtime_error(name + " is not installed");
}

TestDisplay::TestDisplay(const std::string& layout,
                         const std::vector<std::string>& server_options) {
  // -displayfd 1: the server picks a free display and writes its number to standard output.
  std::vector<std::string> server{program_path("Xvfb"), "-displayfd", "1",   "-screen", "0",
                                  "1280x800x24",        "-nolisten",  "tcp", "-noreset"};
  server.insert(server.end(), server_options.begin(), server_options.end());
  server_ = std::make_unique<BackgroundChild>(server, environment_with({}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  std::string out;
  while (out.find('\n') == std::string::npos) {
    // The wait doubles as the pause between polls and notices a server that has ended, so a failed
    // start is reported without sitting out the deadline.
    if (std::chrono::steady_clock::now() > deadline || server_->wait(std::chrono::milliseconds(20))) {
      throw std::runtime_error("Xvfb did not start: " + server_->take_err());
    }
    out += server_->take_out();
  }
  // An output of "99" and a line break gives ":99".
  name_ = ':' + out.substr(0, out.find('\n'));
  // This changes the test's own process too, so a toolkit started in it afterwards opens this
  // display.
  setenv("DISPLAY", name_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  // No accessibility bus in tests.
  setenv("GTK_A11Y", "none", 1);

  std::vector<std::string> keymap{program_path("setxkbmap"), "-display", name_};
  std::stringstream words(layout);
  // Each word becomes an argument of its own: "de nodeadkeys" passes a layout and a variant.
  for (std::string w; words >> w;) keymap.push_back(w);
  run(keymap);

  window_manager_ = std::make_unique<BackgroundChild>(
      std::vector<std::string>{program_path("openbox"), "--sm-disable"}, environment());
  // The manager is up once it has announced itself on the root window.
  while (run({program_path("xprop"), "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") ==
         std::string::npos) {
    // The deadline is the one set before the server's start, so both programs share the 15
    // seconds.
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("openbox did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TestDisplay::~TestDisplay() {
  // The window manager is a client of the server, so it is stopped first.
  window_manager_.reset();
  server_.reset();
}

std::vector<std::string> TestDisplay::environment(const std::vector<std::string>& changes) const {
  std::vector<std::string> all{"DISPLAY=" + name_, "WAYLAND_DISPLAY", "GTK_A11Y=none"};
  all.insert(all.end(), changes.begin(), changes.end());
  return environment_with(all);
}

ChildResult TestDisplay::run(const std::vector<std::string>& argv) const {
  return run_child(argv, environment(), std::chrono::seconds(20));
}

std::string TestDisplay::wait_for_window(const std::string& title, int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    // The title is part of a regular expression, anchored to match whole titles; special
    // characters in it need escaping.
    const ChildResult found =
        run({program_path("xdotool"), "search", "--onlyvisible", "--name", "^" + title + "$"});
    // Several windows may match; the first id listed is returned, and an empty string means none
    // appeared in time.
    if (found.status == 0 && !found.out.empty()) return found.out.substr(0, found.out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

}  // namespace vexa::host::testing
