#include "app/dock_hooks.h"

#include <algorithm>

#include "app/close_prompts.h"

namespace vexa::app {

std::uint8_t App::DockHooks::window_edge_at(float x, float y) { return app_.window_edge_at(x, y); }

std::optional<SplitDividerHit> App::DockHooks::divider_pressed_at(float x, float y) {
  PressTarget target = app_.hit_test(x, y, false);
  auto* hit = std::get_if<PressTarget::Divider>(&target.value);
  if (hit == nullptr) return std::nullopt;
  return std::move(hit->divider);
}

void App::DockHooks::divider_grabbed(SplitDividerHit hit, float x, float y) {
  app_.docking_.hovered_divider = std::move(hit);
  app_.upload_dividers();
  app_.update_cursor(x, y);
}

void App::DockHooks::divider_let_go(std::optional<std::pair<float, float>> at) {
  if (at) app_.docking_.divider_suppressed_at = at;
  app_.docking_.hovered_divider.reset();
  app_.upload_dividers();
  app_.refresh_cursor();
}

bool App::DockHooks::resize_split(const DockPath& path, float x, float y) {
  return app_.resize_split(path, x, y);
}

void App::DockHooks::upload_dividers() { app_.upload_dividers(); }

void App::DockHooks::hover(float x, float y) {
  app_.update_divider_hover(x, y);
  app_.update_chrome_hover(x, y);
  app_.update_cursor(x, y);
}

bool App::DockHooks::focus_session(const DockPath& path, std::size_t index) {
  return app_.focus_session(path, index);
}

bool App::DockHooks::drop_tab(SessionId id, const TabDropPreview& drop) {
  return app_.drop_tab(id, drop);
}

bool App::DockHooks::pinned_view_on() const { return app_.pinned_view_on(); }

std::string App::DockHooks::tab_title(const Session& session) const {
  return session_display_title(session);
}

const std::vector<std::pair<DockPath, render::TabBarLayout>>& App::DockHooks::tab_layouts() const {
  return app_.tab_layouts_;
}

bool App::DockHooks::scroll_strip(std::size_t strip, std::uint16_t offset) {
  auto& [path, layout] = app_.tab_layouts_[strip];
  const WindowState& state = app_.window_state_;
  const DockLeaf* leaf = leaf_at_path(state.dock_root, path);
  const auto entry = std::find_if(state.dock_layout.begin(), state.dock_layout.end(),
                                  [&](const DockLayoutEntry& e) { return e.path == path; });
  if (leaf == nullptr || entry == state.dock_layout.end()) return false;
  app_.tab_strip_state(leaf->id).scroll_offset = offset;
  layout = app_.dock_tab_layout(*leaf, entry->rect);
  return true;
}

render::PixelRect App::DockHooks::content_rect() const { return app_.content_rect(); }

std::pair<float, render::CellMetrics> App::DockHooks::interface_font() const {
  return {app_.fonts_.interface_px, app_.fonts_.interface_cell};
}

}  // namespace vexa::app
