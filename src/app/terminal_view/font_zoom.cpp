/*
 * Every zoom request for the active session, whether from keys, wheel or pinch, ends in set_size,
 * which clamps it, writes size and cell metrics, has the panes laid out and then checks whether
 * the pane took the new cells. Sizes are stored in pixels, while limits and steps are in points;
 * point_px converts between them. A change of the base sizes goes another way: follow_base_sizes
 * rewrites the sessions directly, without the layout or its check. Wheel fractions and the pinched
 * session's id outlive a single event, so the order of events matters to both.
 */
#include "app/terminal_view/font_zoom.h"
#include "app/model/app_command.h"
#include "app/model/window_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/model/dock_tree.h"
#include "app/model/key_event.h"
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
// How near the configured size, as a share of it, a pinch's last size snaps to it.
constexpr float kPinchSnap = 0.04f;

}  // namespace

float FontZoom::point_px(const Session& session) const {
  render::Renderer* renderer = context_.renderer();
  const render::UiPalette& palette = context_.palette();
  const float factor = renderer != nullptr ? renderer->font_size_rule().factor : 1.0f;
  const float scale =
      session.kind == SessionKind::Terminal ? palette.terminal_text_scale : palette.ui_text_scale;
  // The floor keeps the unit above zero. With a unit of 0 the zoom limits would shrink to nothing
  // and set_size could no longer recognise an unchanged size.
  return std::max(factor * scale, 0.01f);
}

float FontZoom::base_size(const Session& session) const {
  return session.kind == SessionKind::Terminal ? fonts_.terminal_px : fonts_.interface_px;
}

float FontZoom::clamp(const Session& session, float size) const {
  const float unit = point_px(session);
  const ZoomLimits limits = context_.window_state().desktop_mode ? kDesktopZoom : kPhoneZoom;
  // A base size above the mode's maximum raises that maximum, so it stays reachable. At 1.5 px per
  // point the desktop range is 15 to 60 px; a base of 70 px stretches it to 70.
  const float max = std::max(limits.max * unit, base_size(session));
  return std::clamp(size, std::min(limits.min * unit, max), max);
}

render::CellMetrics FontZoom::cell_metrics(const Session& session, float size) {
  const render::UiPalette& palette = context_.palette();
  const float line_height =
      session.kind == SessionKind::Terminal ? palette.terminal_line_height : palette.ui_line_height;
  // Needs a renderer, with no fallback as in point_px; set_size checks for one first.
  return render::apply_line_height(context_.renderer()->cell_metrics(size), line_height);
}

// The new base is read from fonts_, so fonts_ must already hold the new sizes when this is called.
void FontZoom::follow_base_sizes(float old_terminal_px, float old_interface_px) {
  for_each_session(context_.window_state().dock_root, [&](Session& session) {
    const float old_base =
        session.kind == SessionKind::Terminal ? old_terminal_px : old_interface_px;
    const float new_base = base_size(session);
    // A zoomed session keeps its zoom as a share of the new size.
    const bool zoomed = old_base > 0.0f && std::abs(session.font_size - old_base) >= 0.01f;
    // With the base going from 16 to 20, a session at 24 becomes 24 * (20 / 16) = 30, then is
    // clamped. An unzoomed session takes the new base as it is, unclamped.
    session.font_size =
        zoomed ? clamp(session, session.font_size * (new_base / old_base)) : new_base;
    session.cell_metrics = cell_metrics(session, session.font_size);
    session.dirty |= dirty::all;
  });
}

bool FontZoom::set_size(float size) {
  WindowState& state = context_.window_state();
  if (context_.renderer() == nullptr || state.dock_layout.empty()) return false;
  Session& session = state.active_session_mut();
  const float unit = point_px(session);
  size = clamp(session, size);
  // Less than a hundredth of a point counts as no change and spares a layout; a step past a limit
  // already reached ends here too.
  if (std::abs(session.font_size - size) < 0.01f * unit) return false;

  const float old_size = session.font_size;
  const render::CellMetrics old_metrics = session.cell_metrics;
  session.font_size = size;
  session.cell_metrics = cell_metrics(session, size);
  const SessionId id = session.id;
  // The check below relies on the layout having run when send returns. The session is fetched
  // again and compared by id, because the command may have changed the state.
  commands_.send(AppCommand::LayoutPanes{});
  // The layout may have moved nothing else; the session is where it was.
  Session& after = state.active_session_mut();
  if (after.id != id) return false;
  // The command gives no result, so matching cell sizes are the sign that the grid was accepted.
  if (after.pane_layout.cell_width != after.cell_metrics.width ||
      after.pane_layout.cell_height != after.cell_metrics.height) {
    // The terminal refused the new grid: everything stays as it was.
    after.font_size = old_size;
    after.cell_metrics = old_metrics;
    return false;
  }
  after.dirty |= dirty::all;
  context_.redraw(Redraw::whole_panes());
  return true;
}

bool FontZoom::zoom_by(float points) {
  const WindowState& state = context_.window_state();
  if (state.dock_layout.empty()) return false;
  const Session& session = state.active_session();
  return set_size(session.font_size + points * point_px(session));
}

bool FontZoom::reset() {
  const WindowState& state = context_.window_state();
  if (state.dock_layout.empty()) return false;
  // The base is clamped as well: 12 px at 1.5 px per point on the desktop ends at the minimum of
  // 15.
  return set_size(base_size(state.active_session()));
}

bool FontZoom::wheel(const WindowEvent::Wheel& wheel) {
  const std::uint32_t mods = keys_.modifiers();
  const bool meta_style = shortcuts_.style() == KeyboardStyle::Meta;
  const std::uint32_t zoom_key = meta_style ? modifier::meta : modifier::ctrl;
  const std::uint32_t other_key = meta_style ? modifier::ctrl : modifier::meta;
  if ((mods & zoom_key) == 0 || (mods & other_key) != 0 || (mods & modifier::alt) != 0) {
    return false;
  }
  double steps = 0.0;
  if (wheel.unit == WheelUnit::Pixels) {
    // Two movements of 45 px give 0.75 and then 1.5 points: no step first, then one, with 0.5
    // kept. Truncation keeps the sign, so turning back uses up the remainder first.
    wheel_points_ += wheel.dy / kWheelPixelsPerPoint;
    steps = std::trunc(wheel_points_);
    wheel_points_ -= steps;
  } else {
    wheel_points_ = 0.0;
    steps = std::round(static_cast<double>(wheel.dy));
  }
  if (steps == 0.0) return false;
  // The result is ignored: at a limit the wheel still counts as taken.
  zoom_by(static_cast<float>(std::clamp(steps, -1000.0, 1000.0)));
  return true;
}

bool FontZoom::pinch(const GestureRecord& gesture) {
  const Session& session = context_.window_state().active_session();
  if (gesture.kind == GestureKind::Zoom && gesture.phase != GesturePhase::Changed) {
    // Taken and cleared at once, so a new pinch can't inherit the session of an earlier one.
    const std::optional<SessionId> pinched = std::exchange(pinched_, std::nullopt);
    pinch_.feed(gesture, session.font_size, 0.0);
    if (gesture.phase != GesturePhase::Ended || pinched != session.id || !is_terminal(session)) {
      return false;
    }
    // A pinch that ends close to the configured size goes back to it exactly.
    const float base = base_size(session);
    // With a base of 16 the margin is 0.64: 16.5 snaps back, 17 stays.
    if (std::abs(session.font_size - base) > kPinchSnap * base) return false;
    return set_size(base);
  }
  if (!is_terminal(session)) return false;
  const std::optional<float> target = pinch_.feed(
      gesture, session.font_size, pinch_threshold(context_.window_state().desktop_mode));
  if (!target) return false;
  pinched_ = session.id;
  const float size = clamp(session, *target);
  const float before = session.font_size;
  set_size(size);
  // A step too small to change the size waits for the next; one past a limit is spent.
  if (context_.window_state().active_session().font_size != before || size != *target) {
    pinch_.settle();
  }
  return true;
}

}  // namespace vexa::app
