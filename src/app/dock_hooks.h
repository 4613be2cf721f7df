// The App's side of its dock features: the calls the tab drag's TabDragActions lists, made on
// the App's dividers, strips, hit test and dock tree.
#pragma once

#include "app/app.h"

namespace vexa::app {

class App::DockHooks final : public TabDragActions {
 public:
  explicit DockHooks(App& app) : app_(app) {}

  std::uint8_t window_edge_at(float x, float y) override;
  std::optional<SplitDividerHit> divider_pressed_at(float x, float y) override;
  void divider_grabbed(SplitDividerHit hit, float x, float y) override;
  void divider_let_go(std::optional<std::pair<float, float>> at) override;
  bool resize_split(const DockPath& path, float x, float y) override;
  void upload_dividers() override;
  void hover(float x, float y) override;
  bool focus_session(const DockPath& path, std::size_t index) override;
  bool drop_tab(SessionId id, const TabDropPreview& drop) override;
  bool pinned_view_on() const override;
  std::string tab_title(const Session& session) const override;
  const std::vector<std::pair<DockPath, render::TabBarLayout>>& tab_layouts() const override;
  bool scroll_strip(std::size_t strip, std::uint16_t offset) override;
  render::PixelRect content_rect() const override;
  std::pair<float, render::CellMetrics> interface_font() const override;

 private:
  App& app_;
};

}  // namespace vexa::app
