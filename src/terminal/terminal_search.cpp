// terminal_search: the binding's search over the scrollback and the screen.
#include "terminal/terminal_impl.h"

namespace vexa::terminal {

std::expected<void, TerminalError> Terminal::search_set(std::string_view needle) {
  impl_->search.set_needle(impl_->engine, needle);
  impl_->follower.refresh();
  impl_->render_state.mark_full();
  return {};
}

void Terminal::search_clear() {
  impl_->search.clear();
  impl_->follower.refresh();
  impl_->render_state.mark_full();
}

std::optional<SearchStatus> Terminal::search_status() const {
  if (!impl_->search.active()) return std::nullopt;
  return SearchStatus{impl_->search.matches().size(), impl_->search.selected()};
}

std::expected<void, TerminalError> Terminal::search_select(bool previous) {
  if (previous) {
    impl_->search.select_previous();
  } else {
    impl_->search.select_next();
  }
  return {};
}

void Terminal::search_select_index(std::uint64_t index) { impl_->search.select_index(index); }

namespace {

std::vector<SearchMatch> records(const std::vector<vt::SearchMatch>& matches) {
  std::vector<SearchMatch> out;
  out.reserve(matches.size());
  for (const vt::SearchMatch& m : matches) {
    out.push_back({m.index, m.start.row, m.end.row, m.start.col, m.end.col});
  }
  return out;
}

}  // namespace

std::expected<std::vector<SearchMatch>, TerminalError> Terminal::search_matches() const {
  return records(impl_->search.matches());
}

std::expected<std::vector<SearchMatch>, TerminalError> Terminal::search_viewport_matches()
    const {
  return records(impl_->search.matches_in(impl_->engine.viewport_top(), impl_->engine.rows()));
}

std::expected<std::optional<std::pair<base::Row, base::Row>>, TerminalError>
Terminal::search_selected_match() const {
  const vt::SearchMatch* m = impl_->search.selected_match();
  if (m == nullptr) return std::nullopt;
  return std::pair{m->start.row, m->end.row};
}

}  // namespace vexa::terminal
