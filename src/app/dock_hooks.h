// The App's side of its dock features: the calls their action interfaces list (the tab drag's
// TabDragActions, the dividers' DividerActions, the strips' DockChromeActions, the pinned
// view's PinnedViewActions), made on the App's own parts (the hit test, the hover popover, the
// dock tree's moves and focus, the menus, the focus list).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::DockHooks final : public TabDragActions,
                                 public DividerActions,
                                 public DockChromeActions,
                                 public PinnedViewActions {
 public:
  explicit DockHooks(AppCore& app) : app_(app) {}

  std::optional<SplitDividerHit> divider_pressed_at(float x, float y) override;
  void hover_chrome(float x, float y) override;
  bool drop_tab(SessionId id, const TabDropPreview& drop) override;
  std::string tab_title(const Session& session) const override;
  const std::vector<std::pair<DockPath, render::TabBarLayout>>& tab_layouts() const override;
  render::PixelRect content_rect() const override;
  std::pair<float, render::CellMetrics> interface_font() const override;
  const DockGesture& gesture() const override;
  void split_resized() override;
  bool confirm_close_tab(const DockPath& path, std::size_t index) override;
  bool new_tab() override;
  bool request_quit() override;
  bool open_settings_menu(std::optional<render::PixelRect> button) override;
  bool toggle_sessions_list() override;
  void tree_changed(SessionId before) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
