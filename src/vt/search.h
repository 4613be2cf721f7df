// search: finding a needle in the scrollback and the screen, across soft-wrapped rows,
// without regard to case. Matches are kept in reading order with one of them selected;
// stepping goes round from either end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vt/coordinates.h"
#include "vt/reflow_map.h"
#include "vt/terminal.h"

namespace vexa::vt {

struct SearchMatch {
  std::uint64_t index = 0;
  TextPoint start;
  TextPoint end;  // the match's last cell
  friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};

class Search {
 public:
  // Sets the needle and searches the terminal's text now. An empty needle clears.
  void set_needle(const Terminal& terminal, std::string_view needle);
  void clear();

  bool active() const { return !needle_.empty(); }
  const std::vector<SearchMatch>& matches() const { return matches_; }
  // The matches that have a cell in rows [top, top + rows).
  std::vector<SearchMatch> matches_in(Row top, RowCount rows) const;

  std::optional<std::uint64_t> selected() const { return selected_; }
  const SearchMatch* selected_match() const;
  // One step towards a higher index (next) or a lower one, wrapping at the ends.
  void select_next();
  void select_previous();
  // Moves the selection to index by single steps, whichever way round is shorter.
  void select_index(std::uint64_t index);

  // The history lost its oldest lines: matches move up with the text, and those in the
  // lines that went are gone.
  void history_dropped(RowCount lines);
  // The text reflowed: matches move with it, and those whose text left go.
  void reflowed(const ReflowMap& map);

 private:
  std::u32string needle_;
  std::vector<SearchMatch> matches_;
  std::optional<std::uint64_t> selected_;
};

}  // namespace vexa::vt
