// The status card of a shown terminal session: the tracked notice of its transport (connecting,
// an exit report) drawn as an overlay over its pane, one overlay slot per shown session.
#include <algorithm>

#include "app/app.h"
#include "app/dock_layout.h"

namespace vexa::app {

void App::update_terminal_status(Session& session) {
  // The cards of sessions no longer shown go, with their slots.
  const std::vector<VisibleSession> shown =
      collect_visible_sessions(window_state_.dock_layout, window_state_.dock_root);
  for (std::size_t i = status_overlays_.size(); i-- > 0;) {
    const SessionId id = status_overlays_[i].session;
    if (id == session.id || std::ranges::any_of(shown, [id](const VisibleSession& v) {
          return v.session_id == id;
        })) {
      continue;
    }
    status_overlays_.erase(status_overlays_.begin() + static_cast<std::ptrdiff_t>(i));
    renderer_->remove_overlay(i, render::kSessionStatusLayer);
  }
  auto found = std::ranges::find_if(status_overlays_, [&](const StatusOverlayRecord& r) {
    return r.session == session.id;
  });
  if (found == status_overlays_.end()) {
    status_overlays_.push_back({session.id, std::nullopt});
    found = std::prev(status_overlays_.end());
  }
  std::optional<render::SessionStatusRecord> card;
  if (const std::optional<transport::SessionNotice>& notice = session.tracked_target) {
    const render::GridLayout& g = session.pane_layout;
    const render::SessionStatusView view{
        notice->text,
        notice->detail ? std::optional<std::string_view>(*notice->detail) : std::nullopt,
        notice->tone};
    card = render::draw_session_status_overlay(view, palette_, {g.x, g.y, g.width, g.height},
                                               session.cell_metrics, 0, session.font_size);
    if (notice->progress) card->progress = static_cast<float>(*notice->progress) / 100.0f;
  }
  if (card == found->card) return;
  found->card = std::move(card);
  const auto index = static_cast<std::uint64_t>(found - status_overlays_.begin());
  const std::optional<render::OverlayContent> content =
      found->card ? std::optional(render::status_overlay_content(*found->card, palette_))
                  : std::nullopt;
  renderer_->set_overlay(index, render::kSessionStatusLayer, content);
}

}  // namespace vexa::app
