// OverlayLayer: the layers of overlay slots the window shows above the panes, bottom first.
// The pane pages and the browser bars are drawn under the moving tabs, the others over them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa::render {

enum class OverlayLayer : std::uint8_t {
  PanePages,  // pages shown in session panes
  BrowserBars,
  FindBars,
  SessionStatus,  // the status overlays of the terminal sessions
  Preedit,        // the input method's text being composed
  Toasts,
  WindowPage,  // the page over the whole window
  Panels,      // the touch key bar, the focus list and the tab rename field, in slots apart
  Dialog,
  Menu,
  Feedback,  // the dragged tab's ghost and the press highlight
  Tooltips,
};

inline constexpr std::size_t kOverlayLayers = 12;

// A layer's place in what is kept per layer (the renderer's slots, a redraw mask's bits).
constexpr std::size_t overlay_layer_index(OverlayLayer layer) {
  return static_cast<std::size_t>(layer);
}

}  // namespace vexa::render
