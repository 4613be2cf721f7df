// FontZoom: each session has its own text size, changed by the zoom keys, Ctrl with the wheel
// and a pinch. A size is only kept once the terminal took the grid it gives; a refused resize
// leaves size, metrics and grid as they were. New base sizes reach every session at once, a
// zoomed one keeping its share. It owns the wheel's fraction of a point and the pinch under way.
#pragma once

#include <optional>

#include "app/input/key_routing.h"
#include "app/input/pinch_zoom.h"
#include "app/input/shortcut_bindings.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/font_sizes.h"
#include "app/model/session.h"
#include "app/model/window_event.h"
#include "render/renderer.h"

namespace vexa::app {

class FontZoom {
 public:
  // `fonts`: the base sizes sessions start with; `commands`: a new size lays the panes out again.
  FontZoom(AppContext& context, const ShortcutBindings& shortcuts, const KeyRouting& keys,
           const FontSizes& fonts, AppCommands& commands)
      : context_(context), shortcuts_(shortcuts), keys_(keys), fonts_(fonts), commands_(commands) {}

  // Pixels per point of the session's text.
  [[nodiscard]] float point_px(const Session& session) const;
  // The size within the zoom limits of the mode, and the cells of text of that size.
  [[nodiscard]] float clamp(const Session& session, float size) const;
  [[nodiscard]] render::CellMetrics cell_metrics(const Session& session, float size);
  // The base sizes were these and changed: every session takes the new one.
  void follow_base_sizes(float old_terminal_px, float old_interface_px);

  // The active session's size, in points: clamped to the mode's limits (never below the base
  // size's reach); false when nothing changed or the terminal refused the grid.
  bool set_size(float size);
  bool zoom_by(float points);
  bool reset();
  // Ctrl (Meta with that keyboard style) and the wheel; true when it zoomed.
  bool wheel(const WindowEvent::Wheel& wheel);
  // A pinch step over the active terminal; false when it asked for no size. A pinch that
  // zoomed the active terminal and ends within 4 % of its base size snaps to the base size.
  bool pinch(const GestureRecord& gesture);

 private:
  // The size the session's text starts with: the terminal's or the interface's.
  [[nodiscard]] float base_size(const Session& session) const;

  AppContext& context_;
  const ShortcutBindings& shortcuts_;
  const KeyRouting& keys_;
  const FontSizes& fonts_;
  AppCommands& commands_;
  double wheel_points_ = 0.0;
  PinchZoom pinch_;
  // The terminal the pinch under way zoomed.
  std::optional<SessionId> pinched_;
};

}  // namespace vexa::app
