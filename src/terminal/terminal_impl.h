// terminal_impl: what a binding Terminal holds of the engine: the engine terminal, its render
// state, kitty graphics, the mouse encoder, the selection with its gesture, and the search.
// Included by the binding's own sources only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "terminal/terminal.h"
#include "vt/encode_mouse.h"
#include "vt/kitty_graphics_terminal.h"
#include "vt/render_state.h"
#include "vt/screen_listener.h"
#include "vt/search.h"
#include "vt/selection.h"
#include "vt/selection_gesture.h"
#include "vt/terminal.h"

namespace vexa::terminal {

struct Terminal::Impl {
  // Keeps the search and the selection on their text when the history drops lines and
  // when a resize reflows it. Lines are followed while there is a selection or a match:
  // whatever sets either calls refresh().
  struct RowFollower final : vt::ScreenListener {
    Impl* impl = nullptr;
    void history_dropped(vt::RowCount lines) override;
    void reflowed(const vt::ReflowMap& map) override;
    void refresh();
  };

  Impl(vt::ColCount cols, vt::RowCount rows);
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  vt::Terminal engine;
  vt::RenderState render_state;
  RowFollower follower;
  vt::TerminalGraphics graphics;  // after the follower, which it tells of screen events
  std::uint64_t image_generation_seen = 0;
  vt::MouseEncoder mouse_encoder;
  vt::SelectionGesture gesture;
  vt::Search search;
  std::optional<vt::SelectionRange> selection;
  std::function<void(session::Bytes)> writer;
  // Reused by row walks, so reading many rows allocates nothing per row.
  mutable vt::LineCells row_scratch;
};

}  // namespace vexa::terminal
