// PopupMenu: the one popup menu of the window (overlay layer 9): opening it, the keys and the
// pointer inside it, its scrolling and drawing, and choosing a row. Which rows a menu has is
// its opener's; a chosen row's action, and the menu's opening and closing, go up as AppCommands.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/input/input_tracker.h"
#include "app/input/ui_key.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/pages/menu_model.h"
#include "app/pages/press_target.h"
#include "base/clock.h"
#include "render/context_menu.h"

namespace vexa::app {

class PopupMenu {
 public:
  PopupMenu(AppContext& context, AppCommands& commands)
      : context_(context), commands_(commands) {}

  // Opens the menu at the anchor, replacing any open one; refused when every row is disabled.
  bool open(render::PixelRect anchor, std::vector<MenuItem> items);
  // Closes the menu; false when none was open.
  bool close();
  // Closes the menu and carries out the row's action; false for a disabled or missing row.
  bool activate(std::size_t index);
  // A key while the menu is open; false when none is open.
  bool key(UiKey key);
  // Moves the list's slots to its scroll offset, sliding over the duration.
  void relax_overscroll(base::Duration duration);
  // The pointer over the open menu (a press outside closes it); none when no menu is open.
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);
  // The menu's layer of the hit test (press_target.h): its row under the point, the menu
  // around its rows, or outside it; none when no menu is open. Only the key bar lies over it, and
  // the key bar takes its presses first.
  [[nodiscard]] std::optional<PressTarget> target_at(float x, float y) const;
  // Rebuilds the layer: the menu laid out in the area in the interface text.
  void draw(float font_px, const render::CellMetrics& cell, const render::PixelRect& area);

  [[nodiscard]] MenuState* shown() { return open_ ? &*open_ : nullptr; }
  [[nodiscard]] const std::optional<MenuState>& state() const { return open_; }

 private:
  AppContext& context_;
  AppCommands& commands_;
  std::optional<MenuState> open_;
};

}  // namespace vexa::app
