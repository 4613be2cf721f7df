// ShortcutBindings: the key combinations each shortcut command is bound to now. Built from the
// registry's defaults for a keyboard style, overridden per command by the "shortcuts" section
// of the settings file, edited from the shortcuts page, and written back as the commands whose
// keys differ from their defaults.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/key_combo.h"
#include "app/model/shortcut_registry.h"

namespace vexa::app {

// The "shortcuts" section: command id to key specifications joined with ", ".
using ShortcutSection = std::map<std::string, std::string>;

class ShortcutBindings {
 public:
  // Every command's defaults for the style; browser false leaves the Browser commands out of
  // every walk, lookup and matcher.
  ShortcutBindings(KeyboardStyle style, bool browser);

  KeyboardStyle style() const { return style_; }
  bool browser() const { return browser_; }
  // Whether walks and matchers see the command (false for Browser commands without browser).
  bool has_entry(CommandId command) const;
  // The command's combinations; empty when it has no entry.
  const std::vector<KeyCombo>& bindings_of(CommandId command) const;
  // Replaces the list of a command that has an entry.
  void replace(CommandId command, std::vector<KeyCombo> combos);
  // Every command back to its defaults for the map's style.
  void reset();

 private:
  KeyboardStyle style_;
  bool browser_;
  // Indexed by CommandId: the ids are a small dense range, so no hashing is needed.
  std::array<std::optional<std::vector<KeyCombo>>, kCommandCount> lists_;
};

[[nodiscard]] ShortcutBindings new_shortcut_bindings(KeyboardStyle style, bool browser);
// Every command back to its defaults for the map's style.
void reset_shortcut_bindings(ShortcutBindings& bindings);
[[nodiscard]] const std::vector<KeyCombo>& bindings_of_command(const ShortcutBindings& bindings,
                                                               CommandId command);

// Applies the settings section. A command's value replaces its list only when every piece
// reads as a key specification; an empty value unbinds it. Other keys are ignored.
void load_shortcut_overrides(ShortcutBindings& bindings, const ShortcutSection& section);
// What the settings file keeps: an entry for every command whose list differs from its
// defaults, with the combinations that have a specification text.
[[nodiscard]] ShortcutSection shortcut_overrides_section(const ShortcutBindings& bindings);

// The keys browser panes must let through: the global Tabs commands, and the Browser commands
// when browser panes exist, in registry order.
[[nodiscard]] std::vector<std::pair<KeyCombo, CommandId>> build_effective_bindings(
    const ShortcutBindings& bindings);

struct BindingChange {
  enum class Kind : std::uint8_t { Conflict, Set, Unchanged };
  Kind kind = Kind::Unchanged;
  // Conflict: the combination and the command that already uses it.
  KeyCombo combo;
  CommandId other = CommandId::AddressFocus;

  friend bool operator==(const BindingChange&, const BindingChange&) = default;
};

// Sets a command's list unless one of its combinations is bound to another command of the
// same context. Commands whose defaults share a key (browser and terminal zoom, selection and
// scroll to either end of the buffer) may share it: the matchers settle which one runs.
[[nodiscard]] BindingChange set_command_bindings(ShortcutBindings& bindings, CommandId command,
                                                 const std::vector<KeyCombo>& combos);

}  // namespace vexa::app
