// Overlay layer redraw: a change marks its layer in the redraw mask, and the frame rebuilds
// exactly the marked layers from the App's state: the pages (layers 0 and 6, one step), the
// message dialog (8) and the open menu (9). The other layers belong to their own steps.
#include <algorithm>

#include "app/access_keys.h"
#include "app/app.h"

namespace vexa::app {

namespace {

constexpr std::uint8_t kDialogLayer = 8;
constexpr std::uint8_t kMenuLayer = 9;

}  // namespace

void App::set_redraw_flag(std::uint8_t layer) {
  if (layer >= render::kOverlayLayers) return;
  overlay_redraw_ |= static_cast<std::uint16_t>(1u << layer);
  window_->request_redraw();
}

void App::draw_overlays(std::uint8_t layer) {
  switch (layer) {
    case 0:
    case 6: draw_page_layers(); break;
    case 4: draw_ime_preedit(); break;
    case kToastLayer: draw_alert_toasts(); break;
    case 7:
      focus_list_.draw();
      tab_rename_.draw();
      break;
    case kDialogLayer: {
      const auto [font_px, cell] = page_text_metrics(true);
      prompts_.draw(font_px, cell, window_area());
      break;
    }
    case kMenuLayer: {
      const auto [font_px, cell] = page_text_metrics(false);
      menu_.draw(font_px, cell, window_area());
      break;
    }
    case kDragGhostLayer: draw_drag_ghost(); break;
    case 11: draw_tooltip(); break;
    default: break;
  }
}

render::PixelRect App::window_area() const { return content_rect(); }

std::pair<float, render::CellMetrics> App::page_text_metrics(bool plain) const {
  render::CellMetrics cell = fonts_.interface_cell;
  if (!plain) cell.height += 2 * (cell.height / 6);
  return {fonts_.interface_px, cell};
}

}  // namespace vexa::app
