/*
 * Appends a space and the label's text to a command's key text, passing an absent one through.
 */
#include "app/input/shortcut_hints.h"

#include "base/text.h"

namespace vexa::app {

std::optional<std::string> key_hint_text(std::optional<std::string> keys, base::TextId label) {
  std::optional<std::string> hint = std::move(keys);
  if (!hint) return std::nullopt;
  hint->push_back(' ');
  hint->append(base::text(label));
  return hint;
}

}  // namespace vexa::app
