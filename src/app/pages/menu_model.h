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

#include "app/model/launcher.h"
#include "app/model/page.h"
#include "app/model/shortcut_registry.h"
#include "render/context_menu.h"

namespace vexa::app {

// The terminal's context menu.
enum class TerminalMenuCommand : std::uint8_t {
  Find = 0,
  Copy = 1,
  Paste = 2,
  SelectAll = 3,
  ClearSelection = 4,
  Clear = 5,
};

// A tab's menu.
enum class TabMenuCommand : std::uint8_t {
  Rename = 0,
  Info = 1,   // the session's details page
  Files = 2,  // an SSH tab's: the remote files of its server
  Find = 3,
  MoveLeft = 4,
  MoveRight = 5,
  MoveToStart = 6,
  MoveToEnd = 7,
  Move = 8,  // the tab follows the pointer until a press and release put it down
  Pin = 9,
  Mute = 10,
  FingerMode = 11,  // the touch layout's: the finger acts as the mouse, or as touch again
  AddressBar = 12,  // a browser tab's: shows or hides its bar
  Close = 13,
  CloseOthers = 14,
  CloseToTheRight = 15,
};

// A browser page's menu.
enum class BrowserMenuCommand : std::uint8_t { Back, Forward, Reload, Copy, CopyLink, OpenLinkInNewTab };

// The menu of a selection in read-only text (a dialog's body, a page's text).
enum class SelectionMenuCommand : std::uint8_t { Copy = 0, SelectAll = 1, Clear = 2 };

// The text-field menu's edits.
enum class TextFieldOp : std::uint8_t { Cut = 0, Copy = 1, Paste = 2, SelectAll = 3, Clear = 4 };

struct MenuAction {
  struct TerminalMenu {
    TerminalMenuCommand command = TerminalMenuCommand::Find;
  };
  // A choice of a page's picker field.
  struct FieldChoice {
    app::FieldChoice choice;
    std::size_t field = 0;
  };
  // An entry of a page's row or element menu, run on the page that opened it.
  struct PageEntry {
    PageAction action;
    std::optional<std::size_t> selection;
    std::uint64_t page = 0;  // the page record's serial
  };
  // An edit of a form field of the current page.
  struct TextField {
    std::size_t field = 0;
    TextFieldOp op = TextFieldOp::Cut;
  };
  struct TextSelection {
    SelectionMenuCommand command = SelectionMenuCommand::Copy;
  };
  // A caption row: drawn, never chosen.
  struct Heading {};
  // An entry of a tab's menu, run on that tab wherever it is by then.
  struct TabMenu {
    render::SessionId session;
    TabMenuCommand command = TabMenuCommand::Find;
  };
  // A launcher entry: what it opens, or none for the entry that quits.
  struct Launch {
    std::optional<LaunchRequest> request;
  };
  // An entry of a browser page's menu, run on that pane; link: the one under the pointer.
  struct BrowserMenu {
    render::SessionId pane;
    BrowserMenuCommand command = BrowserMenuCommand::Back;
    std::string link;
  };
  // A command, as if its keys were pressed.
  struct Command {
    CommandId command = CommandId::PaletteOpen;
  };

  using Value =
      std::variant<TerminalMenu, FieldChoice, PageEntry, TextField, TextSelection, Heading,
                   TabMenu, Launch, BrowserMenu, Command>;
  Value value;
};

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
