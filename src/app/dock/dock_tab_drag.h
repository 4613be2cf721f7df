// The pointer on the docks: a press on the window's own edge resizes the window, on a divider
// drags it, on a tab presses it; a pressed tab dragged far enough follows the pointer, showing
// where it would land (a marker in a strip, the compass over a dock's body), and the release
// drops it there. A tab moved from its menu follows the pointer or the keys the same way.
// DockTabDrag makes the gesture and owns the drop preview, the strip autoscroll and the ghost;
// it moves the dividers, scrolls the strips and moves the dropped tab. The App's pointer road
// finds the divider a press takes (the topmost thing under it) and hands it to grab_divider.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dock/dock_chrome.h"
#include "app/dock/dock_dividers.h"
#include "app/dock/docking_state.h"
#include "app/dock/pinned_view.h"
#include "app/input/input_tracker.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/dock_layout.h"
#include "app/model/font_sizes.h"
#include "app/model/key_event.h"
#include "base/clock.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {

class DockTabDrag {
 public:
  // The gesture is the App's, which the dividers read too; a tab is not dragged while the
  // pinned view is on. What a drop changes goes up as AppCommand::DockChanged.
  DockTabDrag(AppContext& context, AppCommands& commands, const FontSizes& fonts,
              DockGesture& gesture, DockChrome& chrome, DockDividers& dividers,
              const PinnedView& pinned)
      : context_(context),
        commands_(commands),
        fonts_(fonts),
        gesture_(gesture),
        chrome_(chrome),
        dividers_(dividers),
        pinned_(pinned) {}

  const DockGesture& gesture() const { return gesture_; }
  const TabDropPreview& preview() const { return preview_; }
  // When the strip autoscroll steps next; none while no strip end is held.
  std::optional<base::Instant> autoscroll_deadline() const { return autoscroll_at_; }

  // The docks' share of the pointer road; none passes the sample on (a press off the window's
  // edge with no gesture, a move with none).
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);
  // A left press took the divider: dragging it resizes its split.
  bool grab_divider(SplitDividerHit hit, float x, float y);
  // Moves the session where the preview says; false when nothing moved.
  bool drop(SessionId id, const TabDropPreview& drop);
  // The end of the gesture under way, at the point when it has one: a divider keeps its place,
  // a dragged or moved tab lands; true when a gesture was under way.
  bool release(float x, float y, bool has_position);
  // Drops every gesture with its traces; false when none was under way.
  bool cancel();
  // A left press on a tab: focuses it; dragging it further moves it.
  bool press_tab(DockPath path, std::size_t index, float x, float y);
  // The tab menu's Move: the tab's drop preview follows the pointer until a press and release.
  bool begin_move(SessionId id);
  // Keys while a tab is moved from its menu: arrows aim, Return drops, Escape puts it back.
  bool move_key(const KeyEvent& event, std::uint32_t modifiers);
  // A layout change moves the drop preview with it.
  void follow_layout();
  // A due autoscroll step scrolls the strip by two tabs and moves the drag on; true when a
  // strip scrolled.
  bool step_autoscroll(base::Instant now);
  // The dragged tab's title in its ghost's overlay layer; nothing without a tab drag.
  void draw_ghost();

 private:
  // Where the dragged tab's ghost is drawn: beside and below the pointer, flipped at the
  // window's right and bottom edges; none without a tab drag.
  std::optional<render::PixelRect> ghost_rect() const;
  // The end of a scrollable strip the point is held at; none elsewhere.
  std::optional<StripEdge> strip_edge_at(double x, double y) const;
  bool motion(float x, float y);
  // Drops the tab held by a drag or a move where its preview shows; true when one was held.
  bool drop_held_tab();
  void aim_move(SessionId id, DropZone pressed);
  bool drag_to(SessionId id, float x, float y);
  void update(SessionId id, float x, float y);
  bool clear_preview();
  void show_indicator(const TabDropPreview* preview);
  void arm_autoscroll(float x, float y, base::Instant now);

  AppContext& context_;
  AppCommands& commands_;
  // The interface text size and cell.
  const FontSizes& fonts_;
  DockGesture& gesture_;
  DockChrome& chrome_;
  DockDividers& dividers_;
  const PinnedView& pinned_;
  TabDropPreview preview_;
  // A dragged tab held at a strip's end scrolls it.
  std::optional<base::Instant> autoscroll_at_;
  // Where the dragged tab's ghost was last drawn.
  std::optional<PixelRect> ghost_shown_;
};

}  // namespace vexa::app
