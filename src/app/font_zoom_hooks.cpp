/*
 * Answers font zoom from the App's own state: base sizes come from its current fonts, and a redraw
 * only marks the frame dirty and requests it.
 */
#include "app/font_zoom_hooks.h"

namespace vexa::app {

float AppCore::FontZoomHooks::base_size(const Session& session) const {
  return session.kind == SessionKind::Terminal ? app_.fonts_.terminal_px : app_.fonts_.interface_px;
}

void AppCore::FontZoomHooks::relayout_terminals() { app_.layout_terminal_panes(true); }

void AppCore::FontZoomHooks::redraw_all() {
  app_.frame_dirty_ |= dirty::all;
  app_.redraw_requested_ = true;
}

std::uint32_t AppCore::FontZoomHooks::modifiers() const { return app_.keys_.modifiers(); }

}  // namespace vexa::app
