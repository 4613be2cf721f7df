/*
 * Finds the command a key triggers by walking the registry in order and returning the first that
 * fits. The event matchers turn the event into a combination and share walk_global, which filters
 * by browser flag, context, event kind and key before it asks. Each matcher supplies only its
 * admit rule, and that rule is consulted just for commands with asks_availability; the others
 * match at once. The two helpers for lists and panels read the bindings directly, because
 * walk_global accepts nothing but global commands.
 */
#include "app/input/shortcut_match.h"

#include <algorithm>

namespace vexa::app {

namespace {

enum class Admission : std::uint8_t {
  Admit,  // a match, after asking
  // The walk goes on after a skip, so when two commands share a key, an unavailable first one
  // leaves it to the second.
  Skip,   // try the next command
};

bool walked(const ShortcutBindings& bindings, const ShortcutCommand& command) {
  return bindings.browser() || command.group != ShortcutGroup::Browser;
}

// A command with on_release passes for press, repeat and release alike, whatever its repeats flag
// says. Without it a release never passes, and a repeat passes only if the command repeats.
bool passes_event_filter(const ShortcutCommand& command, bool released, bool repeat) {
  if (command.on_release) return true;
  if (released) return false;
  return !repeat || command.repeats;
}

bool any_binding_matches(const ShortcutBindings& bindings, CommandId command,
                         const KeyCombo& pressed) {
  const auto& list = bindings.bindings_of(command);
  // An unbound command has an empty list, for which any_of is false.
  return std::any_of(list.begin(), list.end(),
                     [&](const KeyCombo& binding) { return key_combo_matches(binding, pressed); });
}

// The common walk over the global commands. `admit` decides, for a command that asks for
// availability and whose key matched, whether it is the match.
template <class Filter, class Admit>
std::optional<ShortcutMatch> walk_global(const ShortcutBindings& bindings, const KeyCombo& pressed,
                                         Filter&& filter, Admit&& admit) {
  for (const ShortcutCommand& command : shortcut_registry()) {
    if (!walked(bindings, command) || command.context != ShortcutContext::Global) continue;
    if (!filter(command)) continue;
    // Only the first matching binding counts: a command that is not admitted is left whole.
    if (!any_binding_matches(bindings, command.command, pressed)) continue;
    // Returns before admit runs, so such a command wins in every focus situation, even where the
    // matcher's rule would have refused it.
    if (!command.asks_availability) {
      return ShortcutMatch{command.command, command.passes_through, false};
    }
    if (admit(command) == Admission::Admit) {
      return ShortcutMatch{command.command, command.passes_through, true};
    }
  }
  return std::nullopt;
}

template <class Admit>
std::optional<ShortcutMatch> match_event(const ShortcutBindings& bindings, const KeyEvent& event,
                                         std::uint32_t modifiers, Admit&& admit) {
  const auto pressed = key_event_to_combo(event, modifiers);
  // An event that yields no combination matches nothing.
  if (!pressed) return std::nullopt;
  return walk_global(
      bindings, *pressed,
      [&](const ShortcutCommand& command) {
        return passes_event_filter(command, event.released, event.repeat);
      },
      admit);
}

Admission admit_if(bool condition) { return condition ? Admission::Admit : Admission::Skip; }

}  // namespace

std::optional<ShortcutMatch> match_shortcut_global(const ShortcutBindings& bindings,
                                                   const KeyEvent& event, std::uint32_t modifiers,
                                                   const CommandAvailability& app) {
  return match_event(bindings, event, modifiers, [&](const ShortcutCommand& command) {
    return admit_if(app.command_available(command.command));
  });
}

std::optional<ShortcutMatch> match_shortcut_page(const ShortcutBindings& bindings,
                                                 const KeyEvent& event, std::uint32_t modifiers,
                                                 const CommandAvailability& app) {
  return match_event(bindings, event, modifiers, [&](const ShortcutCommand& command) {
    // The group is tested first, so app is not asked about commands of other groups.
    return admit_if(command.group == ShortcutGroup::Tabs &&
                    app.command_available(command.command));
  });
}

std::optional<ShortcutMatch> match_shortcut(const ShortcutBindings& bindings,
                                            const KeyEvent& event, std::uint32_t modifiers,
                                            const CommandAvailability& app) {
  return match_event(bindings, event, modifiers, [&](const ShortcutCommand& command) {
    const CommandId id = command.command;
    // Commands outside these four are skipped without asking app, and the walk continues past
    // them.
    const bool listed = id == CommandId::PinToggleOnly || id == CommandId::SessionGoTo ||
                        id == CommandId::PaletteOpen || id == CommandId::FocusNextWaiting;
    return admit_if(listed && app.command_available(id));
  });
}

std::optional<ShortcutMatch> match_shortcut_browser(const ShortcutBindings& bindings,
                                                    const KeyEvent& event,
                                                    std::uint32_t modifiers,
                                                    bool active_session_is_browser) {
  // Takes no CommandAvailability: the session flag stands in for it. The asked field still comes
  // out true, because walk_global sets it for whatever admit accepts.
  return match_event(bindings, event, modifiers, [&](const ShortcutCommand& command) {
    return admit_if(command.group == ShortcutGroup::Browser && active_session_is_browser);
  });
}

std::optional<ShortcutMatch> match_shortcut_combo(const ShortcutBindings& bindings,
                                                  const KeyCombo& pressed, bool released,
                                                  const CommandAvailability& app) {
  // There is no repeat flag to filter on, so a press passes for every command.
  return walk_global(
      bindings, pressed,
      [&](const ShortcutCommand& command) { return !released || command.on_release; },
      [&](const ShortcutCommand& command) {
        return admit_if(app.command_available(command.command));
      });
}

std::optional<ShortcutMatch> match_shortcut_combo_fields(const ShortcutBindings& bindings,
                                                         const KeyCombo& pressed, bool released,
                                                         bool repeat) {
  return walk_global(
      bindings, pressed,
      [&](const ShortcutCommand& command) {
        return passes_event_filter(command, released, repeat);
      },
      [&](const ShortcutCommand& command) {
        // Paste is admitted outright, also with asked set to true; other commands that ask are
        // skipped, and a later one may still match.
        return admit_if(command.command == CommandId::Paste);
      });
}

bool match_list_shortcut(const ShortcutBindings& bindings, CommandId command,
                         const KeyEvent& event, std::uint32_t modifiers) {
  const auto pressed = key_event_to_combo(event, modifiers);
  // Needs no browser check: without browser panes a Browser command has no entry, so its list is
  // empty and nothing matches.
  return pressed && any_binding_matches(bindings, command, *pressed);
}

std::optional<CommandId> panel_shortcut_command(const ShortcutBindings& bindings,
                                                ShortcutContext context, const KeyEvent& event,
                                                std::uint32_t modifiers) {
  const auto pressed = key_event_to_combo(event, modifiers);
  if (!pressed) return std::nullopt;
  for (const ShortcutCommand& command : shortcut_registry()) {
    if (!walked(bindings, command) || command.context != context) continue;
    // Repeats are the only events filtered here; event.released is not consulted, and neither is
    // availability.
    if (event.repeat && !command.repeats) continue;
    if (any_binding_matches(bindings, command.command, *pressed)) return command.command;
  }
  return std::nullopt;
}

bool is_primary_paste_key(const KeyEvent& event, std::uint32_t modifiers) {
  // Masking ignores modifier bits outside these four. Shift alone compares equal, while Ctrl+Shift
  // leaves two bits set and fails.
  constexpr std::uint32_t kChordModifiers =
      modifier::shift | modifier::ctrl | modifier::alt | modifier::meta;
  return (modifiers & kChordModifiers) == modifier::shift &&
         event.key == LogicalKey{LogicalKey::Named{NamedKey::Insert}};
}

}  // namespace vexa::app
