/*
 * Builds the counter from a selected index that counts from 0, so index 2 of 10 reads 3/10 with a
 * match on either side.
 */
#include "app/terminal_view/search_counter.h"

namespace vexa::app {

SearchCounter search_counter(const terminal::SearchStatus& status) {
  if (!status.selected) return {"0/" + std::to_string(status.total), false, false};
  SearchCounter counter;
  counter.text = std::to_string(*status.selected + 1);
  counter.text += '/';
  counter.text += std::to_string(status.total);
  if (status.total > 0) {
    counter.has_next = *status.selected + 1 < status.total;
    counter.has_previous = *status.selected > 0;
  }
  return counter;
}

}  // namespace vexa::app
