/*
 * Searches a body for a paragraph by cutting it at each double line feed and comparing whole
 * trimmed pieces.
 */
#include "app/pages/dialog_texts.h"

#include "unicode/white_space.h"

namespace vexa::app {

bool paragraph_present(std::string_view body, std::string_view paragraph) {
  const std::string_view wanted = unicode::trim_white_space(paragraph);
  if (wanted.empty()) return true;
  constexpr std::string_view kBreak = "\n\n";
  while (true) {
    const std::size_t end = body.find(kBreak);
    // In the last piece end is npos, so substr takes all that is left.
    if (unicode::trim_white_space(body.substr(0, end)) == wanted) return true;
    if (end == std::string_view::npos) return false;
    body.remove_prefix(end + kBreak.size());
  }
}

}  // namespace vexa::app
