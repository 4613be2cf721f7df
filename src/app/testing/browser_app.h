// An App with browser tabs on the recording browser platform, drawn by a recording renderer,
// beside a fake shell's tab.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_browser.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/window_state.h"
#include "base/fake_time_source.h"

namespace vexa::app::testing {

class BrowserAppTest : public ::testing::Test {
 protected:
  BrowserAppTest() : BrowserAppTest(false) {}
  // As the desktop runs it: with the browser's keys, and a clipboard whose writes land in
  // clipboard_writes_ and which holds clipboard_text_.
  explicit BrowserAppTest(bool desktop);
  ~BrowserAppTest() override;

  // A browser tab beside the others in the one dock.
  std::uint64_t open_browser_tab(const std::string& address);
  void picture(std::uint64_t pane, std::uint32_t width, std::uint32_t height);
  void failure(std::uint64_t pane);

  BrowserPlatformServices* services_ = nullptr;  // the App's
  std::shared_ptr<RecordingBrowserPlatform> browser_ = std::make_shared<RecordingBrowserPlatform>();
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::vector<FakeShell> shells_;
  std::vector<std::string> clipboard_writes_;
  std::optional<std::string> clipboard_text_;
  std::optional<AppCore> app_;
};

}  // namespace vexa::app::testing
