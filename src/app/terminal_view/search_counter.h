// The find bar's match counter ("3/10") and whether there is a next and a previous match.
#pragma once

#include <string>

#include "terminal/input_records.h"

namespace vexa::app {

struct SearchCounter {
  std::string text;
  bool has_next = false;
  bool has_previous = false;
  friend bool operator==(const SearchCounter&, const SearchCounter&) = default;
};

// "{selected + 1}/{total}"; "0/{total}" with no match selected. A selected match with no total
// (a search being redone) moves nowhere.
[[nodiscard]] SearchCounter search_counter(const terminal::SearchStatus& status);

}  // namespace vexa::app
