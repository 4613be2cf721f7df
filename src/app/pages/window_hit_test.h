// WindowHitTest: what lies under a window point (press_target.h), asked of the window's layers
// from the top, and the rectangle a press plate covers on the element found. The menu, the
// press plates, the pages and the fingers ask it, and most of them are layers it asks in turn:
// it is built before them and reads them only when asked, once the App is whole.
#pragma once

#include <cstdint>
#include <optional>

#include "app/model/app_context.h"
#include "app/pages/press_target.h"
#include "render/pixel_math.h"

namespace vexa::app {

class AlertToastLayer;
class DockChrome;
class DockDividers;
class FocusList;
class PageInput;
class PageStacks;
class PopupMenu;
class PromptQueue;
class StatusCards;
class TouchKeyBar;

// The window's layers, top first.
struct WindowLayers {
  const TouchKeyBar& key_bar;
  const PopupMenu& menu;
  const PromptQueue& prompts;
  const PageStacks& pages;
  const PageInput& page_input;
  const FocusList& focus_list;
  const AlertToastLayer& toasts;
  DockDividers& dividers;
  const DockChrome& dock_chrome;
  const StatusCards& status_cards;
};

class WindowHitTest {
 public:
  WindowHitTest(AppContext& context, WindowLayers layers) : context_(context), layers_(layers) {}

  // The topmost layer's target under the point; a finger's targets are larger.
  [[nodiscard]] PressTarget at(float x, float y, bool touch) const;
  // The rectangle of the element a press plate covers; none when it has none.
  [[nodiscard]] std::optional<render::PixelRect> plate_rect(const PressTarget& target) const;

 private:
  // The pane layer: a session's page, its status card, scrollbar or cell.
  [[nodiscard]] PressTarget pane_at(float x, float y, std::uint32_t slack) const;

  AppContext& context_;
  WindowLayers layers_;
};

}  // namespace vexa::app
