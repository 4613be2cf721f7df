// An App with browser tabs on the recording browser platform, drawn by a recording renderer,
// beside a fake shell's tab.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_browser.h"
#include "app/fakes/fake_clipboard.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/window_state.h"
#include "base/fake_time_source.h"
#include "render/testing/recording_backend.h"

namespace vexa::app::testing {

class BrowserAppTest : public ::testing::Test {
 protected:
  BrowserAppTest() : BrowserAppTest(false) {}
  // As the desktop runs it: with the browser's keys, and a clipboard whose writes land in
  // clipboard_writes_ and which holds clipboard_text_.
  explicit BrowserAppTest(bool desktop) {
    auto platform = std::make_unique<BrowserPlatformServices>();
    platform->browser = browser_;
    if (desktop) {
      platform->clipboard = [this] { return std::make_unique<FakeClipboard>(clipboard_writes_, clipboard_text_); };
    }
    services_ = platform.get();
    serve_fake_shells(*platform, shells_);
    window_->size = {1000, 600};
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    if (desktop) parts.shortcuts = ShortcutBindings(KeyboardStyle::Standard, true);
    parts.fonts = FontSizes{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    parts.palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    parts.renderer = std::make_unique<render::Renderer>(std::make_unique<render::testing::RecordingBackend>(),
                                                        window_->size.width, window_->size.height, 1.0,
                                                        base::clock_new(time_), parts.palette);
    app_.emplace(std::move(parts));
    app_->window_state().client_width = window_->size.width;
    app_->window_state().client_height = window_->size.height;
    app_->open_initial_session(fake_shell_request());
    app_->render();
  }

  // A browser tab beside the others in the one dock.
  std::uint64_t open_browser_tab(const std::string& address) {
    app_->open_browser_tab(address, DockTarget{DockPath{}});
    app_->render();
    return app_->window_state().active_session().id.value;
  }
  void picture(std::uint64_t pane, std::uint32_t width, std::uint32_t height) {
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::size_t{width} * height * 4, 0x80);
    app_->handle_events({AppEvent::Browser{browser_event::PagePreview{pane, BrowserPreview{pixels, width, height}}}});
  }
  void failure(std::uint64_t pane) {
    app_->handle_events({AppEvent::Browser{browser_event::PagePreview{pane, std::string("no image")}}});
  }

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
