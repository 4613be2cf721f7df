#include "app/pages/link_hover.h"

#include <algorithm>
#include <utility>

#include "app/model/key_event.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "base/text.h"

namespace vexa::app {

namespace {

bool link_modifier(std::uint32_t modifiers) { return (modifiers & modifier::ctrl) != 0; }

}  // namespace

std::optional<std::pair<PaneCell, std::string>> LinkHover::web_link_at(double x, double y) const {
  if (!link_modifier(keys_.modifiers())) return std::nullopt;
  const std::optional<PaneHit> pane = pane_hit_at(context_.window_state().dock_layout, context_.window_state().dock_root, x, y);
  if (!pane) return std::nullopt;
  std::optional<PaneCell> hit = PaneCell{pane->path, pane->index, pane->cell};
  const Session& session =
      leaf_at_path(context_.window_state().dock_root, hit->path)->sessions[hit->index];
  if (!is_terminal(session) || pages_.showing(session.id)) return std::nullopt;
  std::optional<std::string> uri =
      hyperlink_at_cell(*session.terminal, hit->cell.first, hit->cell.second);
  if (!uri) return std::nullopt;
  return std::pair{std::move(*hit), std::move(*uri)};
}

void LinkHover::set_spans(SessionId id, std::vector<render::CellSpan> spans) {
  DockNode& root = context_.window_state().dock_root;
  const auto found = find_session_path(root, id);
  if (!found) return;
  Session& session = leaf_at_path(root, found->first)->sessions[found->second];
  session.underline_ranges = std::move(spans);
  session.dirty |= dirty::underlines;
  context_.redraw(Redraw::noted());
}

bool LinkHover::update() {
  const WindowState& state = context_.window_state();
  std::optional<std::pair<SessionId, std::vector<render::CellSpan>>> candidate;
  // A button, a selection drag or a scrollbar held: no link is hovered.
  const bool held = state.held_buttons != 0 || pointer_.dragging() || scrollbar_.held();
  if (!held) {
    if (auto link = web_link_at(state.last_cursor_x, state.last_cursor_y)) {
      const Session& session =
          leaf_at_path(state.dock_root, link->first.path)->sessions[link->first.index];
      candidate.emplace(session.id, link_spans_at(*session.terminal, link->first.cell.first,
                                                  link->first.cell.second, link->second));
    }
  }
  if (!candidate && !hovered_) return false;
  if (candidate && hovered_ == candidate->first) {
    const auto found = find_session_path(state.dock_root, *hovered_);
    const Session& held = leaf_at_path(state.dock_root, found->first)->sessions[found->second];
    const auto same = [](const render::CellSpan& a, const render::CellSpan& b) {
      return a.row == b.row && a.first == b.first && a.end == b.end;
    };
    if (std::ranges::equal(held.underline_ranges, candidate->second, same)) return false;
  }
  if (hovered_) set_spans(*std::exchange(hovered_, std::nullopt), {});
  if (candidate) {
    hovered_ = candidate->first;
    set_spans(candidate->first, std::move(candidate->second));
  }
  update_cursor();
  return true;
}

void LinkHover::update_cursor() {
  const WindowState& state = context_.window_state();
  if (state.cursor_shape != 0) return;  // the chrome's own shapes stay
  WindowHandle& window = context_.window();
  if (hovered_) {
    window.set_cursor(static_cast<std::uint8_t>(CursorShape::Hand));
    return;
  }
  const Session& session = state.active_session();
  window.set_cursor(cursor_for_terminal_shape(
      session.mouse_shape ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(
                                std::min<std::uint32_t>(*session.mouse_shape, 255)))
                          : std::nullopt));
}

bool LinkHover::open_at(double x, double y) {
  auto link = web_link_at(x, y);
  if (!link) return false;
  context_.focus_session(link->first.path, link->first.index);
  return prompts_.open(base::text_string(base::TextId::VisitLinkTitle), link->second,
                       base::text_string(base::TextId::Visit), PromptAction::OpenUrl{link->second});
}

}  // namespace vexa::app
