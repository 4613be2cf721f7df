#include "app/status_cards.h"

#include <string_view>

namespace vexa::app {

namespace {

std::optional<render::SessionStatusRecord> card_of(const Session& session,
                                                   std::vector<render::Chip> buttons,
                                                   const render::UiPalette& palette) {
  const std::optional<session::SessionNotice>& notice = session.tracked_target;
  if (!notice) return std::nullopt;
  const render::GridLayout& g = session.pane_layout;
  const render::SessionStatusView view{
      notice->text,
      notice->detail ? std::optional<std::string_view>(*notice->detail) : std::nullopt,
      notice->tone == session::NoticeTone::Failure ? render::kStatusToneError
                                                   : render::kStatusToneInfo,
      std::move(buttons)};
  render::SessionStatusRecord card = render::draw_session_status_overlay(
      view, palette, {g.x, g.y, g.width, g.height}, session.cell_metrics, 0, session.font_size);
  if (notice->progress) card.progress = static_cast<float>(*notice->progress) / 100.0f;
  return card;
}

}  // namespace

bool StatusCards::has(SessionId id) const { return cards_.has(id); }

std::optional<std::size_t> StatusCards::button_at(SessionId id, float x, float y) const {
  const render::SessionStatusRecord* shown = card(id);
  if (shown == nullptr) return std::nullopt;
  return render::status_button_at(*shown, x, y);
}

const render::SessionStatusRecord* StatusCards::card(SessionId id) const {
  const std::optional<render::SessionStatusRecord>* found = cards_.find(id);
  return found != nullptr && *found ? &**found : nullptr;
}

void StatusCards::update(const Session& session, std::vector<render::Chip> buttons,
                         std::span<const render::VisibleSession> shown, render::Renderer& renderer,
                         const render::UiPalette& palette) {
  auto [shown_card, index] = cards_.entry(session.id, shown, renderer);
  std::optional<render::SessionStatusRecord> card = card_of(session, std::move(buttons), palette);
  if (card == shown_card) return;
  shown_card = std::move(card);
  const std::optional<render::OverlayContent> content =
      shown_card ? std::optional(render::status_overlay_content(*shown_card, palette)) : std::nullopt;
  renderer.set_overlay(index, render::kSessionStatusLayer, content);
}

}  // namespace vexa::app
