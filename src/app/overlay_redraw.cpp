// Overlay layer redraw: a change marks its layer in the redraw mask, and the frame rebuilds
// exactly the marked layers from the App's state: the pages (the pane pages and the window page,
// one step), the message dialog and the open menu. The other layers belong to their own steps.
#include <algorithm>

#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/input/access_keys.h"

namespace vexa::app {

namespace {

constexpr render::OverlayLayer kDialogLayer = render::OverlayLayer::Dialog;
constexpr render::OverlayLayer kMenuLayer = render::OverlayLayer::Menu;

}  // namespace

void AppCore::draw_overlays(render::OverlayLayer layer) {
  switch (layer) {
    case render::OverlayLayer::PanePages:
    case render::OverlayLayer::WindowPage:
      draw_page_layers();
      break;
    case render::OverlayLayer::Preedit:
      draw_ime_preedit();
      break;
    case kToastLayer:
      f().toasts_.draw();
      break;
    case render::OverlayLayer::Panels:
      f().focus_list_.draw();
      f().tab_rename_.draw();
      break;
    case kDialogLayer: {
      const auto [font_px, cell] = page_text_metrics(true);
      f().prompts_.draw(font_px, cell, window_area());
      break;
    }
    case kMenuLayer: {
      const auto [font_px, cell] = page_text_metrics(false);
      f().menu_.draw(font_px, cell, window_area());
      break;
    }
    case kDragGhostLayer: draw_drag_ghost(); break;
    case render::OverlayLayer::Tooltips:
      f().tooltips_.draw();
      break;
    default: break;
  }
}

render::PixelRect AppCore::window_area() const { return content_rect(); }

std::pair<float, render::CellMetrics> AppCore::page_text_metrics(bool plain) const {
  return interface_text(f().fonts_, plain);
}

}  // namespace vexa::app
