// The registry of the 52 shortcut commands: each command's settings key, label, group, the
// focus context it applies in, the flags the matchers honour, and its default key combinations
// for each keyboard style. Built once, read-only afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "app/model/key_combo.h"
#include "base/text.h"

namespace vexa::app {

// A command's index in the registry.
enum class CommandId : std::uint8_t {
  AddressFocus, NavigationBack, NavigationForward, NavigationReload, NavigationStop,
  BrowserZoomIn, BrowserZoomOut, BrowserZoomReset,
  SelectionWordLeft, SelectionWordRight, SelectionBufferHome, SelectionBufferEnd,
  SelectionLeft, SelectionRight, SelectionUp, SelectionDown, SelectionHome, SelectionEnd,
  SelectionPageUp, SelectionPageDown,
  SearchFind, SearchNext, SearchPrevious,
  TabNew, PinToggleOnly, SessionGoTo, PinToggleTab, TabToggleMute, PaletteOpen,
  FocusNextWaiting, TabClose, TabNext, TabPrevious,
  Copy, Paste,
  ZoomIn, ZoomOut, ZoomReset,
  ScrollPageUp, ScrollPageDown, ScrollTop, ScrollBottom, ScrollPromptUp, ScrollPromptDown,
  SearchClose, ListChoose, ListPin, ListRename, ListCloseTab, ListClose, RenameSave,
  RenameCancel,
};

inline constexpr std::size_t kCommandCount = 52;
static_assert(static_cast<std::size_t>(CommandId::RenameCancel) + 1 == kCommandCount);

[[nodiscard]] constexpr std::size_t command_index(CommandId id) {
  return static_cast<std::size_t>(id);
}

// Which set of default keys applies: 0 Ctrl+Shift chords, 1 Meta chords, 2 Ctrl chords with the
// extras of 1 (the Copy key, Shift optional on copy and zoom, zoom by physical key).
enum class KeyboardStyle : std::uint8_t {
  Standard = 0,
  Meta = 1,
  Ctrl = 2,
};

enum class ShortcutGroup : std::uint8_t {
  Selection = 0,
  Tabs = 1,
  Lists = 2,
  Rename = 3,
  Clipboard = 4,
  Search = 5,
  Zoom = 6,
  Browser = 7,  // browser panes
  Scroll = 8,
};

[[nodiscard]] base::TextId shortcut_group_label(ShortcutGroup group);

// Where a command applies.
enum class ShortcutContext : std::uint8_t {
  SearchBar = 0,
  FocusList = 1,
  RenameField = 2,
  Global = 255,
};

struct ShortcutCommand {
  std::string_view id;  // the key of the "shortcuts" settings section
  std::string_view former_id;  // the key earlier versions wrote, read where `id` is missing
  // The default key specifications per style, joined with ", " as in the settings file.
  std::array<std::string_view, 3> default_specs;
  bool asks_availability = false;  // the matchers ask whether the command applies now
  bool passes_through = false;     // the key goes on to the session after the command ran
  base::TextId label = base::TextId::CommandAddressFocus;
  CommandId command = CommandId::AddressFocus;
  ShortcutGroup group = ShortcutGroup::Selection;
  ShortcutContext context = ShortcutContext::Global;
  bool on_release = false;  // also matches releases and auto-repeats
  bool repeats = false;     // matches auto-repeated presses

  // A new list of the default combinations for a style.
  [[nodiscard]] std::vector<KeyCombo> default_bindings(KeyboardStyle style) const;
};

// The 52 commands in CommandId order.
[[nodiscard]] std::span<const ShortcutCommand> shortcut_registry();
[[nodiscard]] const ShortcutCommand& shortcut_command(CommandId id);

}  // namespace vexa::app
