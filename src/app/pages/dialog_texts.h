// Texts around the message dialogs: whether a dialog's body already holds a paragraph.
#pragma once

#include <string_view>

namespace vexa::app {

// Whether one of the body's paragraphs (split at blank lines), trimmed, is the paragraph
// trimmed; a blank paragraph counts as present.
[[nodiscard]] bool paragraph_present(std::string_view body, std::string_view paragraph);

}  // namespace vexa::app
