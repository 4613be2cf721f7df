/*
 * Gives buttons their keys and turns key presses back into buttons. Both directions reduce
 * characters through access_key_of, so a typed capital finds the key assigned from a small letter
 * and the reverse. step_choice_index handles the navigation keys itself and leaves the others to
 * button_for_key.
 */
#include "app/input/access_keys.h"

#include <algorithm>
#include <string>

#include "base/lowercase.h"
#include "unicode/classes.h"
#include "unicode/utf8.h"

namespace vexa::app {

char32_t access_key_of(char32_t typed) {
  std::string text;
  unicode::append_utf8(text, typed);
  const std::string lower = base::lowercase(text);
  if (lower.empty()) return typed;
  const unicode::Decoded first = unicode::decode_utf8(lower, 0);
  // When lowering yields several code points, the first is shorter than the whole string, and the
  // typed character is kept, since a key is a single code point.
  return first.length == lower.size() ? first.cp : typed;
}

std::vector<AccessKey> assign_access_keys(
    std::span<const std::optional<std::string_view>> labels) {
  std::vector<AccessKey> out;
  std::vector<char32_t> used;
  out.reserve(labels.size());
  for (const std::optional<std::string_view>& label : labels) {
    AccessKey key;
    if (label) {
      std::uint64_t index = 0;
      // pos advances in bytes and index in code points, skipped characters included. For "Save"
      // then "Select", the first takes s at 0; the second finds s used and takes e at 1.
      for (std::size_t pos = 0; pos < label->size(); ++index) {
        const unicode::Decoded d = unicode::decode_utf8(*label, pos);
        pos += d.length;
        if (!unicode::is_alphanumeric(d.cp)) continue;
        const char32_t k = access_key_of(d.cp);
        if (std::ranges::find(used, k) != used.end()) continue;
        used.push_back(k);
        key = {index, k};
        break;
      }
    }
    out.push_back(key);
  }
  return out;
}

std::optional<std::size_t> button_for_key(std::span<const AccessKey> keys, char32_t typed) {
  const char32_t k = access_key_of(typed);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // A button without a key holds an empty optional, which never equals a character.
    if (keys[i].key == k) return i;
  }
  return std::nullopt;
}

ChoiceOutcome step_choice_index(UiKey key, std::span<const AccessKey> keys, std::optional<std::size_t> current) {
  const std::size_t count = keys.size();
  switch (key) {
    case ui_key::Activate:
      if (current) return choice::Choose{*current};
      return choice::None{};
    case ui_key::Cancel: return choice::Cancel{};
    case ui_key::Next:
      if (count == 0) return choice::None{};
      return choice::Move{current ? (*current + 1) % count : 0};
    case ui_key::Previous:
      if (count == 0) return choice::None{};
      // Adding count before subtracting keeps the unsigned index from wrapping below zero: of 3
      // choices, 0 goes to (0 + 3 - 1) % 3 = 2.
      return choice::Move{current ? (*current + count - 1) % count : count - 1};
    default:
      if (is_navigation(key)) return choice::None{};
      if (const auto index = button_for_key(keys, key)) return choice::Choose{*index};
      return choice::None{};
  }
}

}  // namespace vexa::app
