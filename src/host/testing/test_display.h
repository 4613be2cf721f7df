// TestDisplay: a private X server (Xvfb) with a light window manager (openbox) for tests that
// need a display. Started by the constructor, stopped by the destructor; while it lives,
// DISPLAY in this process names it, so GTK opened after it uses it.
#pragma once

#include "host/testing/child_process.h"

#include <memory>
#include <string>
#include <vector>

namespace vexa::host::testing {

class TestDisplay {
 public:
  // layout: an XKB layout and variant for setxkbmap ("us", "de", "us -variant intl");
  // server_options: more arguments for Xvfb ("-extension", "MIT-SHM" leaves that one out).
  explicit TestDisplay(const std::string& layout = "us",
                       const std::vector<std::string>& server_options = {});
  ~TestDisplay();
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":N"
  // The environment for a program on this display.
  std::vector<std::string> environment(const std::vector<std::string>& changes = {}) const;
  // Runs an X client to its end (xprop, xdotool, import) and gives its standard output.
  ChildResult run(const std::vector<std::string>& argv) const;
  // Waits until a window of that exact title is mapped; its id, or empty after the timeout. A
  // dozen displays starting at once on a loaded machine have taken a window past 15 s.
  std::string wait_for_window(const std::string& title, int timeout_ms = 30000) const;

 private:
  std::unique_ptr<BackgroundChild> server_;
  std::unique_ptr<BackgroundChild> window_manager_;
  std::string name_;
};

// The full path of a program on PATH.
std::string program_path(const std::string& name);

}  // namespace vexa::host::testing
