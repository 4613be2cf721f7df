// An App over fake shells for tests of its input: 80 x 24 cells of 8 x 16 pixels in one dock,
// the window focused, a fake clipboard, a browser platform when given one, and helpers that
// feed shell output and send keys and mouse events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/window_state.h"
#include "base/fake_time_source.h"
// The tests reach each shell's terminal through active().terminal.
#include "terminal/terminal.h"

namespace vexa::render::testing {
class RecordingBackend;
}  // namespace vexa::render::testing

namespace vexa::app {
class BrowserPlatform;
class FakePlatformServices;
}  // namespace vexa::app

namespace vexa::app::testing {

// 80 x 24 cells of 8 x 16 pixels in one dock.
class ShellApp : public ::testing::Test {
 protected:
  // `draws`: with a renderer on the recording backend and 16-pixel terminal text.
  explicit ShellApp(bool draws = false, std::shared_ptr<BrowserPlatform> browser = nullptr);
  ~ShellApp() override;

  // Output of shell i, fed into its terminal.
  void output(std::size_t i, std::string_view text);
  void modifiers(std::uint32_t mask);
  // A press with modifiers held, then their release.
  void chord(std::uint32_t mask, const KeyEvent& key);
  void press(const KeyEvent& key);
  // Hands the App what was posted to it.
  void deliver_events();
  Session& active();
  std::size_t tab_count();
  std::string selection_text();
  void mouse(PointerKind kind, bool up, double x, double y);
  // A finger's contact, as the touch screen reports it.
  void finger(PointerKind kind, bool up, PointPx at, std::uint64_t id = 3);
  // The window point in the middle of a cell of the active pane.
  PointPx cell(std::uint16_t row, std::uint16_t column);

  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::vector<FakeShell> shells_;
  FakePlatformServices* platform_ = nullptr;  // owned by the App
  render::testing::RecordingBackend* backend_ = nullptr;  // owned by the App's renderer, when it draws
  std::vector<std::string> copied_;
  std::optional<std::string> clipboard_text_;
  std::vector<std::string> primary_copied_;
  std::optional<std::string> primary_text_;
  std::optional<AppCore> app_;
};

}  // namespace vexa::app::testing
