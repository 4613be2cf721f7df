/*
 * Puts an App together from fakes: the constructor hangs the recording browser and the fake shells
 * on the platform, hands that to the parts with fonts, palette and a recording renderer, then
 * opens a shell session and draws once. The helpers need that running App: they open tabs through
 * its calls and feed it browser events as if a page had answered.
 */
#include "app/testing/browser_app.h"

#include <utility>

#include "app/app_parts.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_clipboard.h"
#include "render/renderer.h"
#include "render/testing/recording_backend.h"

namespace vexa::app::testing {

BrowserAppTest::BrowserAppTest(bool desktop) {
  auto platform = std::make_unique<BrowserPlatformServices>();
  platform->browser = browser_;
  if (desktop) {
    platform->clipboard = [this] {
      return std::make_unique<FakeClipboard>(clipboard_writes_, clipboard_text_);
    };
  }
  // Taken before the platform is moved into the parts below; afterwards the local pointer is
  // empty.
  services_ = platform.get();
  serve_fake_shells(*platform, shells_);
  window_->size = {1000, 600};
  AppParts parts = fake_app_parts(time_, window_, std::move(platform));
  if (desktop) parts.shortcuts = ShortcutBindings(KeyboardStyle::Standard, true);
  parts.fonts = FontSizes{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
  parts.palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
  parts.renderer = std::make_unique<render::Renderer>(
      std::make_unique<render::testing::RecordingBackend>(), window_->size.width,
      window_->size.height, 1.0, base::clock_new(time_), parts.palette);
  app_.emplace(std::move(parts));
  // Set before the first session opens, and to the same 1000 by 600 the renderer was built with.
  app_->window_state().client_width = window_->size.width;
  app_->window_state().client_height = window_->size.height;
  app_->open_initial_session(fake_shell_request());
  app_->render();
}

BrowserAppTest::~BrowserAppTest() = default;

std::uint64_t BrowserAppTest::open_browser_tab(const std::string& address) {
  app_->open_browser_tab(address, DockTarget{DockPath{}});
  app_->render();
  return app_->window_state().active_session().id.value;
}

void BrowserAppTest::picture(std::uint64_t pane, std::uint32_t width, std::uint32_t height) {
  // Four bytes a pixel, so 2 by 3 takes 24; the size_t factor keeps the product out of 32-bit
  // arithmetic.
  auto pixels =
      std::make_shared<const std::vector<std::uint8_t>>(std::size_t{width} * height * 4, 0x80);
  app_->handle_events(
      {AppEvent::Browser{browser_event::PagePreview{pane, BrowserPreview{pixels, width, height}}}});
}

void BrowserAppTest::failure(std::uint64_t pane) {
  app_->handle_events(
      {AppEvent::Browser{browser_event::PagePreview{pane, std::string("no image")}}});
}

}  // namespace vexa::app::testing
