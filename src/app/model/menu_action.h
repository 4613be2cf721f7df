// MenuAction: what a popup menu's row does when chosen. The menu sends it up as an AppCommand
// once it closed; AppCore::run_menu_action carries it out.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/model/launcher.h"
#include "app/model/page.h"
#include "app/model/shortcut_registry.h"
#include "render/session_id.h"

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

// A browser page's menu. CopyText, OpenUrl and OpenUrlInNewTab take the entry's text.
enum class BrowserMenuCommand : std::uint8_t {
  Back,
  Forward,
  Stop,
  Reload,
  ZoomIn,
  ZoomOut,
  ResetZoom,
  SelectAll,
  Paste,
  Cut,
  CopyText,
  OpenUrl,
  OpenUrlInNewTab,
};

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
  // An entry of a browser page's menu, run on that pane; text: what it copies or opens.
  struct BrowserMenu {
    render::SessionId pane;
    BrowserMenuCommand command = BrowserMenuCommand::Back;
    std::string text;
  };
  // A command, as if its keys were pressed.
  struct Command {
    CommandId command = CommandId::PaletteOpen;
  };

  using Value =
      std::variant<TerminalMenu, FieldChoice, PageEntry, TextField, TextSelection, Heading,
                   TabMenu, Launch, BrowserMenu, Command>;

  // Out of line: the variant's copies, moves and destruction are instantiated once, in
  // menu_action.cpp, not in every file that includes this header.
  MenuAction(const MenuAction&);
  MenuAction(MenuAction&&) noexcept;
  MenuAction& operator=(const MenuAction&);
  MenuAction& operator=(MenuAction&&) noexcept;
  ~MenuAction();
  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, MenuAction> && std::constructible_from<Value, T>)
  MenuAction(T&& action) : value(std::forward<T>(action)) {}  // NOLINT: implicit by design

  Value value;
};

}  // namespace vexa::app
