// AppContextStandIn: the AppContext of a feature tested alone. It holds its own window state,
// settings and palette, a clock that moves only when the test moves it and an event queue that
// only the test drains. The platform is the test's, for a feature that asks it; a feature that
// asks for a part the test gave none of stops the test. Redraws are not kept, no tab takes the
// focus, and a window-wide page pushed is kept in `pushed`.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/model/app_context.h"
#include "app/model/page.h"
#include "app/model/ui_waker.h"
#include "base/fake_time_source.h"

namespace vexa::app::testing {

class AppContextStandIn final : public AppContext {
 public:
  explicit AppContextStandIn(PlatformServices* platform = nullptr) : platform_(platform) {}

  const base::Clock& clock() const override { return clock_; }
  WindowState& window_state() override { return window_state_; }
  const WindowState& window_state() const override { return window_state_; }
  WindowHandle& window() override { return given<WindowHandle>(nullptr, "window"); }
  PlatformServices& platform() override { return given(platform_, "platform"); }
  render::Renderer* renderer() override { return nullptr; }
  const render::UiPalette& palette() const override { return palette_; }
  const Settings& settings() const override { return settings_; }
  const AppEventSender& sender() const override { return sender_; }
  void redraw(Redraw) override {}
  Session& active_session() override { return window_state_.active_session_mut(); }
  bool focus_session(const DockPath&, std::size_t) override { return false; }
  bool push_page(std::unique_ptr<Page> page) override {
    pushed.push_back(std::move(page));
    return true;
  }

  std::shared_ptr<base::FakeTimeSource> time = std::make_shared<base::FakeTimeSource>();
  std::vector<std::unique_ptr<Page>> pushed;

 private:
  // Wakes nobody: the test drains the queue when it looks.
  class QuietWaker final : public UiWaker {
    void deliver() override {}
  };

  template <class Part>
  static Part& given(Part* part, const char* what) {
    if (part == nullptr) {
      std::fprintf(stderr, "the feature asked for the %s, which this test gives none of\n", what);
      std::abort();
    }
    return *part;
  }

  PlatformServices* platform_;
  WindowState window_state_;
  Settings settings_ = Settings::defaults(true);
  base::Clock clock_ = base::clock_new(time);
  render::UiPalette palette_;
  AppEventSender sender_{std::make_shared<QuietWaker>()};
};

}  // namespace vexa::app::testing
