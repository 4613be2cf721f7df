// The popup menu: its rows, what choosing one does, and the state of the one menu that can be
// open (highlight, scroll, anchor, the drawn layout). Every menu of the window opens in the
// PopupMenu; AppCore::run_menu_action carries a chosen row's action out after the menu closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/model/menu_action.h"
#include "render/context_menu.h"

namespace vexa::app {

struct MenuItem {
  std::string label;
  std::optional<std::string> shortcut;
  MenuAction action;
  bool enabled = true;
  bool separator_before = false;
};

// How the highlight was last set: 0 not shown (after touch), 1 mouse hover, 3 the keyboard.
inline constexpr std::uint8_t kHighlightHidden = 0;
inline constexpr std::uint8_t kHighlightHover = 1;
inline constexpr std::uint8_t kHighlightKeyboard = 3;

struct MenuState {
  std::vector<MenuItem> items;
  render::PixelRect anchor;
  std::optional<std::size_t> hovered;
  std::optional<std::size_t> highlighted;
  std::uint8_t highlight_source = kHighlightHidden;
  // The drawn menu, for hit tests; none until it was first drawn.
  std::optional<render::ContextMenu> layout;
  float scroll = 0.0f;
  float overscroll = 0.0f;
  // The offset last handed to the list's slots.
  std::optional<float> shown_offset;
};

// The row the highlight moves to: by delta among the enabled rows (wrapping), or to the first or
// last enabled row; none without enabled rows.
[[nodiscard]] std::optional<std::size_t> menu_move_target(const MenuState& menu, int delta);
[[nodiscard]] std::optional<std::size_t> menu_end_target(const MenuState& menu, bool last);

// The drawing model of the open menu; shortcuts shown only when asked.
[[nodiscard]] render::ContextMenuModel menu_drawing_model(const MenuState& menu, bool shortcuts);

// The rows of a page's menu entries, run on that page with the selection.
[[nodiscard]] std::vector<MenuItem> menu_entries_for(const std::vector<MenuEntry>& entries,
                                                     std::optional<std::size_t> selection,
                                                     std::uint64_t page);

}  // namespace vexa::app
