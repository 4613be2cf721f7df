// The gestures of the pointer on the docks: a divider held and dragged, a tab pressed and
// dragged with the drop it would make, a tab moved from its menu. DockTabDrag
// (app/dock/dock_tab_drag.h) holds the gesture under way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/dock/dock_drop.h"
#include "app/dock/dock_surgery.h"
#include "app/model/dock_layout.h"
#include "base/clock.h"
#include "render/overlay_layer.h"

namespace vexa::app {

// Where a dragged tab would go, and what shows it.
struct TabDropPreview {
  std::optional<DockPath> target;
  bool split = false;  // else added to the target's tabs
  SplitSide side = SplitSide::Left;
  std::size_t index = 0;  // counted before the dragged tab leaves
  ZoneButtons zones;
  std::optional<PixelRect> preview;
  std::optional<PixelRect> marker;
  friend bool operator==(const TabDropPreview&, const TabDropPreview&) = default;
};

struct DividerDrag {
  DockPath path;
};
// A press on a tab; it becomes a drag once the pointer has gone far enough.
struct TabPress {
  SessionId session;
  float x = 0.0f;
  float y = 0.0f;
};
// A dragged tab; its ghost shows the title in a label box at least as wide as the tab.
struct TabDrag {
  SessionId session;
  std::string title;
  std::uint32_t ghost_width = 1;
};
// A tab moved from its menu: the drop preview follows the pointer (or the finger), the first
// press arms the move and the release after it drops the tab there.
struct TabMove {
  SessionId session;
  bool armed = false;
};
using DockGesture = std::variant<std::monostate, DividerDrag, TabPress, TabDrag, TabMove>;

// The tabs a tab menu's close entry would close: in tab order, with how many are SSH sessions.
enum class CloseScope : std::uint8_t { Others = 14, ToTheRight = 15 };
struct TabsToClose {
  std::vector<SessionId> sessions;
  std::size_t ssh = 0;
  friend bool operator==(const TabsToClose&, const TabsToClose&) = default;
};

// The overlay layer of the dragged tab's ghost.
inline constexpr render::OverlayLayer kDragGhostLayer = render::OverlayLayer::Feedback;
// A dragged tab held this close to a scrolled strip's end scrolls it by two tabs this often.
inline constexpr float kStripAutoscrollBand = 32.0f;
inline constexpr base::Duration kStripAutoscrollStep = base::Duration::from_millis(50);

// A strip end a dragged tab is held at: the strip's place in the App's list of laid-out
// strips, and which end.
struct StripEdge {
  std::size_t strip = 0;
  bool end = false;
  friend bool operator==(const StripEdge&, const StripEdge&) = default;
};

}  // namespace vexa::app
