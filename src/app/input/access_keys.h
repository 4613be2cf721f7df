// Access keys: the key letter of each button of a row (footer buttons, dialog choices, the
// buttons of a session's status card), shown underlined and pressed from the keyboard. Each
// button takes the first letter or digit of its label whose lower-case form no earlier button
// took; drawing and key handling both ask, so the same labels always give the same keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "app/input/ui_key.h"

namespace vexa::app {

struct AccessKey {
  // The character's index in the label, counted in code points.
  std::uint64_t position = 0;
  // Its lower-case form; none when the button gets no key.
  std::optional<char32_t> key;
  friend bool operator==(const AccessKey&, const AccessKey&) = default;
};

// One key per label, in order; an absent label (a button that gets no key) and a label without
// a free letter get none.
[[nodiscard]] std::vector<AccessKey> assign_access_keys(
    std::span<const std::optional<std::string_view>> labels);

// The lower-case form of a typed character when it is one character, else the character.
[[nodiscard]] char32_t access_key_of(char32_t typed);

// The index of the button whose key is the typed character's lower-case form.
[[nodiscard]] std::optional<std::size_t> button_for_key(std::span<const AccessKey> keys,
                                                        char32_t typed);

namespace choice {
struct None {};
struct Choose {
  std::size_t index = 0;
};
struct Cancel {};
struct Move {
  std::size_t index = 0;
};
}  // namespace choice
using ChoiceOutcome = std::variant<choice::None, choice::Choose, choice::Cancel, choice::Move>;

// A choice key on a row of choices: Activate chooses the current one, Cancel cancels, Next and
// Previous move round the row (to the first or last without a current one), a character
// chooses the first choice with its key; every other key does nothing.
[[nodiscard]] ChoiceOutcome step_choice_index(UiKey key, std::span<const AccessKey> keys,
                                              std::optional<std::size_t> current);

}  // namespace vexa::app
