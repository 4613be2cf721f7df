// The shortcut matchers: which command, if any, a key triggers in each focus situation (a
// terminal, a page, an open focus list, a focused browser pane, characters typed with sticky
// modifiers, the single-line fields), and the two panel helpers. Each walks the registry in
// order; the first command that matches wins. None of them changes anything.
#pragma once

#include <cstdint>
#include <optional>

#include "app/input/shortcut_bindings.h"
#include "app/model/key_combo.h"
#include "app/model/key_event.h"
#include "app/model/shortcut_registry.h"

namespace vexa::app {

// What the matchers ask before accepting a command that asks for availability.
class CommandAvailability {
 public:
  virtual bool command_available(CommandId command) const = 0;

 protected:
  ~CommandAvailability() = default;
};

struct ShortcutMatch {
  CommandId command = CommandId::AddressFocus;
  bool passes_through = false;  // clear: the caller consumes the key after running the command
  bool asked = false;           // the command's availability was asked

  friend bool operator==(const ShortcutMatch&, const ShortcutMatch&) = default;
};

// A terminal session, or a browser pane without keyboard focus, has focus.
[[nodiscard]] std::optional<ShortcutMatch> match_shortcut_global(
    const ShortcutBindings& bindings, const KeyEvent& event, std::uint32_t modifiers,
    const CommandAvailability& app);
// A page has focus: of the commands that ask, only available Tabs commands.
[[nodiscard]] std::optional<ShortcutMatch> match_shortcut_page(const ShortcutBindings& bindings,
                                                               const KeyEvent& event,
                                                               std::uint32_t modifiers,
                                                               const CommandAvailability& app);
// A focus list is open and Ctrl, Alt or Meta is held: of the commands that ask, only the
// available pinned-only, go-to-session, palette and next-waiting commands.
[[nodiscard]] std::optional<ShortcutMatch> match_shortcut(const ShortcutBindings& bindings,
                                                          const KeyEvent& event,
                                                          std::uint32_t modifiers,
                                                          const CommandAvailability& app);
// A browser pane holds keyboard focus: of the commands that ask, only the browser commands,
// and only while the active session is a browser pane.
[[nodiscard]] std::optional<ShortcutMatch> match_shortcut_browser(
    const ShortcutBindings& bindings, const KeyEvent& event, std::uint32_t modifiers,
    bool active_session_is_browser);
// A character typed on the soft keyboard with sticky modifiers; a release matches only
// commands that fire on release, and repeats are not told apart.
[[nodiscard]] std::optional<ShortcutMatch> match_shortcut_combo(const ShortcutBindings& bindings,
                                                                const KeyCombo& pressed,
                                                                bool released,
                                                                const CommandAvailability& app);
// The same typed into the search bar or the rename field: of the commands that ask, only
// paste, without asking.
[[nodiscard]] std::optional<ShortcutMatch> match_shortcut_combo_fields(
    const ShortcutBindings& bindings, const KeyCombo& pressed, bool released, bool repeat);

// Shift+Insert with no other modifier: the keyboard's middle click, which pastes the primary
// selection into a terminal when no binding took the key first.
[[nodiscard]] bool is_primary_paste_key(const KeyEvent& event, std::uint32_t modifiers);

// Whether the key matches any binding of one command; no context, flag or event filter.
[[nodiscard]] bool match_list_shortcut(const ShortcutBindings& bindings, CommandId command,
                                       const KeyEvent& event, std::uint32_t modifiers);
// The first command of a panel context that the key matches; a repeat only matches commands
// that repeat.
[[nodiscard]] std::optional<CommandId> panel_shortcut_command(const ShortcutBindings& bindings,
                                                              ShortcutContext context,
                                                              const KeyEvent& event,
                                                              std::uint32_t modifiers);

}  // namespace vexa::app
