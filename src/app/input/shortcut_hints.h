// The key hints of an overlay's footer ("Enter go"): a command's key combination as it is bound
// now, a space and what the command does there.
#pragma once

#include <optional>
#include <string>

#include "base/text_ids.h"

namespace vexa::app {

// From the command's key text (AppCore::shortcut_label); none when the command has no binding, so
// the footer leaves it out.
[[nodiscard]] std::optional<std::string> key_hint_text(std::optional<std::string> keys,
                                                       base::TextId label);

}  // namespace vexa::app
