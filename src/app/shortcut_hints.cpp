/*
 * Builds a hint from a command's shortcut keys, a space and the label's text; where there are no
 * keys there is no hint, not a bare label.
 */
#include "app/shortcut_hints.h"

#include "app/app.h"
#include "base/text.h"

namespace vexa::app {

std::optional<std::string> shortcut_hint_text(const App& app, CommandId command, base::TextId label) {
  return key_hint_text(app.shortcut_label(command), label);
}

std::optional<std::string> key_hint_text(std::optional<std::string> keys, base::TextId label) {
  std::optional<std::string> hint = std::move(keys);
  if (!hint) return std::nullopt;
  hint->push_back(' ');
  hint->append(base::text(label));
  return hint;
}

}  // namespace vexa::app
