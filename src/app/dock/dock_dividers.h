// The dividers between docks: drawn as separators, hovered and dragged to resize, and the
// cursor over them, over the window's own edges and over the rest. DockDividers owns the
// hovered divider; the drag itself is one of the pointer's dock gestures (docking_state.h),
// which the tab drag makes.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/dock/dock_chrome.h"
#include "app/dock/docking_state.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/dock_layout.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {

class DockDividers {
 public:
  // Edge codes as ResizeEdge numbers them.
  static constexpr std::uint8_t kNoEdge = 255;

  // The strips as last laid out: their caption buttons reach the window's top edge. A divider
  // drag lights its divider. A split's new ratio goes up as AppCommand::SplitResized.
  DockDividers(AppContext& context, AppCommands& commands, const DockChrome& chrome,
               const DockGesture& gesture)
      : context_(context), commands_(commands), chrome_(chrome), gesture_(gesture) {}

  const std::optional<SplitDividerHit>& hovered() const { return hovered_; }
  // The divider under a point, within its grab band.
  std::optional<SplitDividerHit> divider_at(float x, float y);
  // Moves the seam of the split at the path to the pointer; true when the ratio changed.
  bool resize(const DockPath& path, float x, float y);
  void upload();
  // The hovered divider follows the pointer while no gesture is under way; true when it changed.
  bool update_hover(float x, float y);
  // A divider drag took the divider, or ended (at the point, when it has one): that divider is
  // not shown hovered again until the pointer moves.
  void grab(SplitDividerHit hit, float x, float y);
  void let_go(std::optional<std::pair<float, float>> at);
  // The tree changed under the pointer.
  void forget_hover() { hovered_.reset(); }
  // The window's resize edge under a point (ResizeEdge's numbers), kNoEdge none.
  std::uint8_t window_edge_at(float x, float y) const;
  // The cursor for the point: window edges, dividers, else what the terminal asked for.
  void update_cursor(double x, double y);
  void refresh_cursor();

 private:
  // The active session whose pane lies under a window point.
  const Session* session_shown_at(double x, double y) const;

  AppContext& context_;
  AppCommands& commands_;
  const DockChrome& chrome_;
  const DockGesture& gesture_;
  std::optional<SplitDividerHit> hovered_;
  // Where a divider drag ended: its divider is not shown hovered until the pointer moves.
  std::optional<std::pair<float, float>> suppressed_at_;
  // Reused by the hit tests, so a pointer move allocates nothing.
  DockPath scratch_;
};

}  // namespace vexa::app
