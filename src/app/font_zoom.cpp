// The App's share of font zoom (terminal_view/font_zoom.h): new font settings give every
// session new base sizes, and a pinch first focuses the pane under the fingers, then zooms a
// browser pane's page or a terminal's text.
#include <cmath>

#include "app/app.h"

namespace vexa::app {

void App::follow_font_settings(bool font_changed) {
  if (!renderer_) return;
  if (font_changed) renderer_->set_font();
  const FontSizes before = fonts_;
  fonts_ = font_sizes(*renderer_, palette_);
  font_zoom_.follow_base_sizes(before.terminal_px, before.interface_px);
}

bool App::pinch_zoom(const GestureRecord& gesture) {
  if (gesture.kind != GestureKind::Zoom || window_state_.dock_layout.empty()) return false;
  bool changed = false;
  if (gesture.phase == GesturePhase::Changed) {
    const PointPx at = input_tracker_.touch_centroid().value_or(
        PointPx{window_state_.last_cursor_x, window_state_.last_cursor_y});
    if (const auto hit = terminal_pane_at(at.x, at.y); hit && held_buttons_ == 0) {
      changed = focus_session(hit->path, hit->index);
    }
  }
  const Session& session = window_state_.active_session();
  if (session.kind == SessionKind::Browser) {
    // The page's zoom level moves by the step's ratio less one.
    if (gesture.phase != GesturePhase::Changed || !std::isfinite(gesture.zoom)) return changed;
    return browser_command(browser_command::ZoomBy{gesture.zoom}) || changed;
  }
  return font_zoom_.pinch(gesture) || changed;
}

}  // namespace vexa::app
