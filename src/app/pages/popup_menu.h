// PopupMenu: the one popup menu of the window (overlay layer 9): opening it, the keys and the
// pointer inside it, its scrolling and drawing, and choosing a row. Which rows a menu has, and
// what a chosen row does, are the App's (MenuHooks).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "app/input/input_tracker.h"
#include "app/input/ui_key.h"
#include "app/model/app_context.h"
#include "app/pages/menu_model.h"
#include "app/pages/press_target.h"
#include "base/clock.h"
#include "render/context_menu.h"

namespace vexa::app {

// What the menu asks of the App beyond the shared context.
struct MenuHooks {
  // Carries out a chosen row's action, after the menu closed; true when something was done.
  std::function<bool(const MenuAction&)> run;
  // A menu opened or closed over what is shown.
  std::function<void()> opened;
  std::function<void()> closed;
  // What lies under a window point, as a mouse press finds it.
  std::function<PressTarget(float, float)> hit_test;
};

class PopupMenu {
 public:
  PopupMenu(AppContext& context, MenuHooks hooks);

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
  // Rebuilds the layer: the menu laid out in the area in the interface text.
  void draw(float font_px, const render::CellMetrics& cell, const render::PixelRect& area);

  [[nodiscard]] MenuState* shown() { return open_ ? &*open_ : nullptr; }
  [[nodiscard]] const std::optional<MenuState>& state() const { return open_; }

 private:
  AppContext& context_;
  MenuHooks hooks_;
  std::optional<MenuState> open_;
};

}  // namespace vexa::app
