/*
 * Keeps one optional key list per command, indexed by command id, and edits those lists against
 * the registry's defaults. reset fills a list for each command the browser flag admits and leaves
 * the others without one; loading settings and editing then swap whole lists through replace.
 * Writing the section stores only lists that differ from the defaults, so it has to be read back
 * over a map with the same style and browser flag. Only set_command_bindings looks for conflicts;
 * loading applies what it can read.
 */
#include "app/input/shortcut_bindings.h"

#include <algorithm>
#include <string_view>

#include "base/fatal.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

// reset creates entries by this same test, so a command that passes it has a list and replace
// cannot reach its fatal call.
bool walked(const ShortcutBindings& bindings, const ShortcutCommand& command) {
  return bindings.browser() || command.group != ShortcutGroup::Browser;
}

// Compares combinations with ==, not with the looser key_combo_matches the matchers use.
bool shares_a_combo(const std::vector<KeyCombo>& a, const std::vector<KeyCombo>& b) {
  return std::any_of(a.begin(), a.end(), [&](const KeyCombo& combo) {
    return std::find(b.begin(), b.end(), combo) != b.end();
  });
}

// Browser zoom and terminal zoom may share keys in every style; so may any two commands whose
// defaults share one, since matching settles between them (the first available in registry
// order). Without the second rule such a command could never get its default key back once
// changed, nor a second key next to it.
bool may_share(const ShortcutBindings& bindings, CommandId a, CommandId b) {
  const std::size_t low = std::min(command_index(a), command_index(b));
  const std::size_t high = std::max(command_index(a), command_index(b));
  // Relies on both zoom runs being contiguous and in the same order. If BrowserZoomIn had index 20
  // and ZoomIn 40, the offset would be 20, and index 21 would pair with 41 alone.
  if (low >= command_index(CommandId::BrowserZoomIn) &&
      low <= command_index(CommandId::BrowserZoomReset) &&
      high == low + (command_index(CommandId::ZoomIn) - command_index(CommandId::BrowserZoomIn))) {
    return true;
  }
  return shares_a_combo(shortcut_command(a).default_bindings(bindings.style()),
                        shortcut_command(b).default_bindings(bindings.style()));
}

// Every piece of a ", "-separated value, trimmed, empty pieces skipped; none when one fails.
std::optional<std::vector<KeyCombo>> parse_spec_list(std::string_view value) {
  std::vector<KeyCombo> combos;
  while (true) {
    // The space is part of the separator: "a,b" stays one piece and must parse as a whole.
    const std::size_t comma = value.find(", ");
    const std::string_view piece = unicode::trim_white_space(value.substr(0, comma));
    if (!piece.empty()) {
      const auto combo = parse_key_spec(piece);
      if (!combo) return std::nullopt;
      combos.push_back(*combo);
    }
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 2);
  }
  // An empty value gives an empty list, not nullopt; the loader reads the first as "unbind" and
  // the second as "keep the current keys".
  return combos;
}

}  // namespace

ShortcutBindings::ShortcutBindings(KeyboardStyle style, bool browser)
    : style_(style), browser_(browser) {
  reset();
}

bool ShortcutBindings::has_entry(CommandId command) const {
  return lists_[command_index(command)].has_value();
}

const std::vector<KeyCombo>& ShortcutBindings::bindings_of(CommandId command) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::vector<KeyCombo> kNone;
  const auto& list = lists_[command_index(command)];
  return list ? *list : kNone;
}

void ShortcutBindings::replace(CommandId command, std::vector<KeyCombo> combos) {
  auto& list = lists_[command_index(command)];
  if (!list) base::fatal("shortcut command missing");
  *list = std::move(combos);
}

ShortcutBindings new_shortcut_bindings(KeyboardStyle style, bool browser) {
  return ShortcutBindings(style, browser);
}

void ShortcutBindings::reset() {
  for (const ShortcutCommand& command : shortcut_registry()) {
    auto& list = lists_[command_index(command.command)];
    list.reset();
    if (walked(*this, command)) list = command.default_bindings(style_);
  }
}

void reset_shortcut_bindings(ShortcutBindings& bindings) { bindings.reset(); }

const std::vector<KeyCombo>& bindings_of_command(const ShortcutBindings& bindings,
                                                 CommandId command) {
  return bindings.bindings_of(command);
}

void load_shortcut_overrides(ShortcutBindings& bindings, const ShortcutSection& section) {
  for (const ShortcutCommand& command : shortcut_registry()) {
    if (!walked(bindings, command)) continue;
    auto found = section.find(std::string(command.id));
    // The former id counts only when the current one is absent; an unreadable value under the
    // current id does not fall back to it.
    if (found == section.end() && !command.former_id.empty())
      found = section.find(std::string(command.former_id));
    if (found == section.end()) continue;
    auto combos = parse_spec_list(found->second);
    if (!combos) continue;
    bindings.replace(command.command, dedup_key_combos(*combos));
  }
}

ShortcutSection shortcut_overrides_section(const ShortcutBindings& bindings) {
  ShortcutSection section;
  for (const ShortcutCommand& command : shortcut_registry()) {
    if (!walked(bindings, command)) continue;
    const auto& current = bindings.bindings_of(command.command);
    // List equality includes order, so the default keys rearranged are written out too.
    if (current == command.default_bindings(bindings.style())) continue;
    std::string value;
    for (const KeyCombo& combo : current) {
      const auto spec = key_combo_spec_text(combo);
      // If no combination has a text, the value stays empty and reads back as unbound.
      if (!spec) continue;
      if (!value.empty()) value += ", ";
      value += *spec;
    }
    section.emplace(std::string(command.id), std::move(value));
  }
  return section;
}

std::vector<std::pair<KeyCombo, CommandId>> build_effective_bindings(
    const ShortcutBindings& bindings) {
  std::vector<std::pair<KeyCombo, CommandId>> effective;
  for (const ShortcutCommand& command : shortcut_registry()) {
    if (!walked(bindings, command) || command.context != ShortcutContext::Global) continue;
    if (command.group != ShortcutGroup::Tabs &&
        !(command.group == ShortcutGroup::Browser && bindings.browser())) {
      continue;
    }
    for (const KeyCombo& combo : bindings.bindings_of(command.command)) {
      effective.emplace_back(combo, command.command);
    }
  }
  return effective;
}

BindingChange set_command_bindings(ShortcutBindings& bindings, CommandId command,
                                   const std::vector<KeyCombo>& combos) {
  // Duplicates go first, so repeating a key already in the list still compares as unchanged.
  std::vector<KeyCombo> list = dedup_key_combos(combos);
  // A command without an entry compares as empty here; giving it keys that meet no conflict ends
  // in replace's fatal call.
  if (bindings.bindings_of(command) == list) return {};
  const ShortcutContext context = shortcut_command(command).context;
  for (const KeyCombo& combo : list) {
    for (const ShortcutCommand& other : shortcut_registry()) {
      if (other.command == command || !walked(bindings, other) || other.context != context) {
        continue;
      }
      if (may_share(bindings, command, other.command)) continue;
      const auto& used = bindings.bindings_of(other.command);
      if (std::find(used.begin(), used.end(), combo) != used.end()) {
        return {BindingChange::Kind::Conflict, combo, other.command};
      }
    }
  }
  // Reached only after every combination passed, so a conflict leaves the old list whole.
  bindings.replace(command, std::move(list));
  return {BindingChange::Kind::Set, {}, CommandId::AddressFocus};
}

}  // namespace vexa::app
