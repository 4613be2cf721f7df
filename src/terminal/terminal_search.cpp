// terminal_search: the binding's search over the scrollback and the screen.
#include "terminal/terminal.h"

namespace vexa::terminal {

std::expected<void, TerminalError> Terminal::search_set(std::string_view needle) {
  search_.set_needle(engine_, needle);
  render_state_.mark_full();
  return {};
}

void Terminal::search_clear() {
  search_.clear();
  render_state_.mark_full();
}

std::optional<SearchStatus> Terminal::search_status() const {
  if (!search_.active()) return std::nullopt;
  return SearchStatus{search_.matches().size(), search_.selected()};
}

std::expected<void, TerminalError> Terminal::search_select(bool previous) {
  if (previous) {
    search_.select_previous();
  } else {
    search_.select_next();
  }
  return {};
}

void Terminal::search_select_index(std::uint64_t index) { search_.select_index(index); }

namespace {

std::vector<SearchMatch> records(const std::vector<vt::SearchMatch>& matches) {
  std::vector<SearchMatch> out;
  out.reserve(matches.size());
  for (const vt::SearchMatch& m : matches) {
    out.push_back({m.index, m.start.row.value, m.end.row.value, m.start.col.value,
                   m.end.col.value});
  }
  return out;
}

}  // namespace

std::expected<std::vector<SearchMatch>, TerminalError> Terminal::search_matches() const {
  return records(search_.matches());
}

std::expected<std::vector<SearchMatch>, TerminalError> Terminal::search_viewport_matches()
    const {
  return records(search_.matches_in(engine_.viewport_top(), engine_.rows()));
}

std::expected<std::optional<std::pair<std::uint32_t, std::uint32_t>>, TerminalError>
Terminal::search_selected_match() const {
  const vt::SearchMatch* m = search_.selected_match();
  if (m == nullptr) return std::nullopt;
  return std::pair{m->start.row.value, m->end.row.value};
}

}  // namespace vexa::terminal
