#include "app/status_cards.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vexa::app {

namespace {

std::optional<render::SessionStatusRecord> card_of(const Session& session,
                                                   const render::UiPalette& palette) {
  const std::optional<session::SessionNotice>& notice = session.tracked_target;
  if (!notice) return std::nullopt;
  const render::GridLayout& g = session.pane_layout;
  const render::SessionStatusView view{
      notice->text,
      notice->detail ? std::optional<std::string_view>(*notice->detail) : std::nullopt,
      notice->tone == session::NoticeTone::Failure ? render::kStatusToneError
                                                   : render::kStatusToneInfo};
  render::SessionStatusRecord card = render::draw_session_status_overlay(
      view, palette, {g.x, g.y, g.width, g.height}, session.cell_metrics, 0, session.font_size);
  if (notice->progress) card.progress = static_cast<float>(*notice->progress) / 100.0f;
  return card;
}

}  // namespace

bool StatusCards::has(SessionId id) const {
  return std::ranges::any_of(records_, [id](const Record& r) { return r.session == id; });
}

void StatusCards::drop_unshown(SessionId keep, std::span<const render::VisibleSession> shown,
                               render::Renderer& renderer) {
  // From the last, so that each removal names the slot the renderer still has at that index.
  for (std::size_t i = records_.size(); i-- > 0;) {
    const SessionId id = records_[i].session;
    if (id == keep || std::ranges::any_of(shown, [id](const render::VisibleSession& v) {
          return v.session_id == id;
        })) {
      continue;
    }
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
    renderer.remove_overlay(i, render::kSessionStatusLayer);
  }
}

void StatusCards::update(const Session& session, std::span<const render::VisibleSession> shown,
                         render::Renderer& renderer, const render::UiPalette& palette) {
  drop_unshown(session.id, shown, renderer);
  auto found = std::ranges::find_if(records_,
                                    [&](const Record& r) { return r.session == session.id; });
  if (found == records_.end()) {
    records_.push_back({session.id, std::nullopt});
    found = std::prev(records_.end());
  }
  std::optional<render::SessionStatusRecord> card = card_of(session, palette);
  if (card == found->card) return;
  found->card = std::move(card);
  const auto index = static_cast<std::uint64_t>(found - records_.begin());
  const std::optional<render::OverlayContent> content =
      found->card ? std::optional(render::status_overlay_content(*found->card, palette))
                  : std::nullopt;
  renderer.set_overlay(index, render::kSessionStatusLayer, content);
}

}  // namespace vexa::app
