// StandInContext: the AppContext of a feature tested alone, with the peers it takes built
// beside it and no App. It holds a window state the test arranges, the default settings, a
// palette, a clock whose time the test sets, and a sender whose events the test drains; it
// draws nothing (no renderer), counts the redraws asked for and keeps the pages pushed.
// Focusing a tab goes through the window state. The platform is the test's, for a feature that
// asks it; a feature that reaches for the window, or a platform the test gave none of, is not
// one this stands in for: the test ends there.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "app/model/app_context.h"
#include "app/model/app_event.h"
#include "app/model/page.h"
#include "app/model/settings.h"
#include "app/model/ui_waker.h"
#include "app/model/window_state.h"
#include "base/fake_time_source.h"
#include "base/fatal.h"

namespace vexa::app::testing {

class StandInContext final : public AppContext {
 public:
  explicit StandInContext(PlatformServices* platform = nullptr) : platform_(platform) {}

  const base::Clock& clock() const override { return clock_; }
  WindowState& window_state() override { return window_state_; }
  const WindowState& window_state() const override { return window_state_; }
  WindowHandle& window() override { base::fatal("a stand-in context has no window"); }
  PlatformServices& platform() override {
    if (platform_ == nullptr) base::fatal("this test gives the stand-in context no platform");
    return *platform_;
  }
  render::Renderer* renderer() override { return nullptr; }
  const render::UiPalette& palette() const override { return palette_; }
  const Settings& settings() const override { return config; }
  const AppEventSender& sender() const override { return sender_; }
  void redraw(Redraw) override { ++redraws; }
  Session& active_session() override { return window_state_.active_session_mut(); }
  bool focus_session(const DockPath& path, std::size_t index) override {
    DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
    if (leaf == nullptr || index >= leaf->sessions.size()) return false;
    const bool changed = window_state_.focused_path != path || leaf->active != index;
    window_state_.focused_path = path;
    leaf->active = index;
    return changed;
  }
  bool push_page(std::unique_ptr<Page> page) override {
    pushed.push_back(std::move(page));
    return true;
  }

  // The events the feature posted, oldest first; the queue is left empty.
  std::vector<AppEvent> posted() { return drain_app_events(sender_); }

  std::shared_ptr<base::FakeTimeSource> time = std::make_shared<base::FakeTimeSource>();
  Settings config = Settings::defaults(true);
  std::size_t redraws = 0;
  std::vector<std::unique_ptr<Page>> pushed;

 private:
  // Wakes nobody: the test drains the queue itself.
  class QuietWaker final : public UiWaker {
    void deliver() override {}
  };

  PlatformServices* platform_;
  base::Clock clock_ = base::clock_new(time);
  WindowState window_state_;
  render::UiPalette palette_;
  AppEventSender sender_{std::make_shared<QuietWaker>()};
};

}  // namespace vexa::app::testing
