// Font zoom: each session has its own text size, changed by the zoom keys, Ctrl with the wheel
// and a pinch. A size is only kept once the terminal took the grid it gives; a refused resize
// leaves size, metrics and grid as they were. New font settings reach every session at once.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/model/dock_tree.h"
#include "app/model/session_ops.h"
#include "render/font_metrics.h"

namespace vexa::app {

namespace {

// Sizes in points, by mode.
struct ZoomLimits {
  float min;
  float max;
};
constexpr ZoomLimits kDesktopZoom{10.0f, 40.0f};
constexpr ZoomLimits kPhoneZoom{8.0f, 20.0f};
// Pixels of wheel movement per point.
constexpr double kWheelPixelsPerPoint = 60.0;

}  // namespace

float App::zoom_point_px(const Session& session) const {
  const float factor = renderer_ ? renderer_->font_size_rule().factor : 1.0f;
  const float scale =
      session.kind == SessionKind::Terminal ? palette_.terminal_text_scale : palette_.ui_text_scale;
  return std::max(factor * scale, 0.01f);
}

float App::base_font_size(const Session& session) const {
  return session.kind == SessionKind::Terminal ? fonts_.terminal_px : fonts_.interface_px;
}

float App::clamp_session_font_size(const Session& session, float size) const {
  const float unit = zoom_point_px(session);
  const ZoomLimits limits = window_state_.desktop_mode ? kDesktopZoom : kPhoneZoom;
  const float max = std::max(limits.max * unit, base_font_size(session));
  return std::clamp(size, std::min(limits.min * unit, max), max);
}

render::CellMetrics App::session_cell_metrics(const Session& session, float size) {
  const float line_height = session.kind == SessionKind::Terminal ? palette_.terminal_line_height
                                                                  : palette_.ui_line_height;
  return render::apply_line_height(renderer_->cell_metrics(size), line_height);
}

void App::follow_font_settings(bool font_changed) {
  if (!renderer_) return;
  if (font_changed) renderer_->set_font();
  const FontSizes before = fonts_;
  fonts_ = font_sizes(*renderer_, palette_);
  for_each_session(window_state_.dock_root, [&](Session& session) {
    const float old_base =
        session.kind == SessionKind::Terminal ? before.terminal_px : before.interface_px;
    const float new_base = base_font_size(session);
    // A zoomed session keeps its zoom as a share of the new size.
    const bool zoomed = old_base > 0.0f && std::abs(session.font_size - old_base) >= 0.01f;
    session.font_size =
        zoomed ? clamp_session_font_size(session, session.font_size * (new_base / old_base))
               : new_base;
    session.cell_metrics = session_cell_metrics(session, session.font_size);
    session.dirty |= dirty::all;
  });
}

bool App::set_session_font_size(float size) {
  if (!renderer_ || window_state_.dock_layout.empty()) return false;
  Session& session = window_state_.active_session_mut();
  const float unit = zoom_point_px(session);
  size = clamp_session_font_size(session, size);
  if (std::abs(session.font_size - size) < 0.01f * unit) return false;

  const float old_size = session.font_size;
  const render::CellMetrics old_metrics = session.cell_metrics;
  session.font_size = size;
  session.cell_metrics = session_cell_metrics(session, size);
  const SessionId id = session.id;
  layout_terminal_panes(true);
  // The layout may have moved nothing else; the session is where it was.
  Session& after = window_state_.active_session_mut();
  if (after.id != id) return false;
  if (after.pane_layout.cell_width != after.cell_metrics.width ||
      after.pane_layout.cell_height != after.cell_metrics.height) {
    // The terminal refused the new grid: everything stays as it was.
    after.font_size = old_size;
    after.cell_metrics = old_metrics;
    return false;
  }
  after.dirty |= dirty::all;
  frame_dirty_ |= dirty::all;
  redraw_requested_ = true;
  window_->request_redraw();
  return true;
}

bool App::zoom_session_by(float points) {
  if (window_state_.dock_layout.empty()) return false;
  const Session& session = window_state_.active_session();
  return set_session_font_size(session.font_size + points * zoom_point_px(session));
}

bool App::reset_session_zoom() {
  if (window_state_.dock_layout.empty()) return false;
  return set_session_font_size(base_font_size(window_state_.active_session()));
}

bool App::wheel_zoom(const WindowEvent::Wheel& wheel) {
  const std::uint32_t mods = keys_.modifiers();
  const bool meta_style = shortcuts_.style() == KeyboardStyle::Meta;
  const std::uint32_t zoom_key = meta_style ? modifier::meta : modifier::ctrl;
  const std::uint32_t other_key = meta_style ? modifier::ctrl : modifier::meta;
  if ((mods & zoom_key) == 0 || (mods & other_key) != 0 || (mods & modifier::alt) != 0) {
    return false;
  }
  double steps = 0.0;
  if (wheel.unit == WheelUnit::Pixels) {
    wheel_zoom_accumulator_ += wheel.dy / kWheelPixelsPerPoint;
    steps = std::trunc(wheel_zoom_accumulator_);
    wheel_zoom_accumulator_ -= steps;
  } else {
    wheel_zoom_accumulator_ = 0.0;
    steps = std::round(static_cast<double>(wheel.dy));
  }
  if (steps == 0.0) return false;
  zoom_session_by(static_cast<float>(std::clamp(steps, -1000.0, 1000.0)));
  return true;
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
  if (!is_terminal(session)) return changed;
  const std::optional<float> target = pinch_zoom_.feed(gesture, session.font_size);
  if (!target) return changed;
  const float size = clamp_session_font_size(session, *target);
  const float before = session.font_size;
  set_session_font_size(size);
  // A step too small to change the size waits for the next; one past a limit is spent.
  if (window_state_.active_session().font_size != before || size != *target) pinch_zoom_.settle();
  return true;
}

}  // namespace vexa::app
