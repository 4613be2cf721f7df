/*
 * Keeps one optional card per session record, builds it from the session's notice, and pushes it
 * to the renderer's overlay slot of the same index. update replaces a card and select changes the
 * highlighted text; both end in show, which composes the overlay from the card and the current
 * selection. The selection is shared state of the whole object, so it must be set or cleared
 * before show runs.
 */
#include "app/pages/status_cards.h"

#include <string_view>

#include "render/selection_handles.h"

namespace vexa::app {

namespace {

std::optional<render::SessionStatusRecord> card_of(const Session& session,
                                                   std::vector<render::Chip> buttons,
                                                   const render::UiPalette& palette) {
  const std::optional<session::SessionNotice>& notice = session.tracked_target;
  if (!notice) return std::nullopt;
  const render::GridLayout& g = session.pane_layout;
  // The view borrows the notice's text and detail, so the session has to outlive the drawing call
  // below.
  const render::SessionStatusView view{
      notice->text,
      notice->detail ? std::optional<std::string_view>(*notice->detail) : std::nullopt,
      notice->tone == session::NoticeTone::Failure ? render::kStatusToneError
                                                   : render::kStatusToneInfo,
      std::move(buttons)};
  render::SessionStatusRecord card = render::draw_session_status_overlay(
      view, palette, {g.x, g.y, g.width, g.height}, session.cell_metrics, 0, session.font_size);
  // The notice counts progress in hundredths and the card in fractions: 45 becomes 0.45.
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
  // Two kinds of absence end in null: no record at all, and a record whose card is empty. The
  // pointer leads into the record itself, which lets show recognise the selected card by address.
  return found != nullptr && *found ? &**found : nullptr;
}

// Rebuilds the shared lines_ buffer, so the returned pointer's contents last until the next call
// for a session with a card.
const std::vector<std::string>* StatusCards::lines(SessionId id) const {
  const render::SessionStatusRecord* shown = card(id);
  if (shown == nullptr) return nullptr;
  lines_.clear();
  for (const std::vector<render::OverlayCell>& row : shown->rows) {
    std::string line;
    std::uint32_t column = 0;
    for (const render::OverlayCell& cell : row) {
      // Fills gaps with spaces so text columns match cell columns: a cell at column 4 after one
      // ending at column 2 gets two spaces. Advancing by the cell's width keeps a two-column cell
      // from causing a gap after it.
      for (; column < cell.column; ++column) line += ' ';
      line += cell.text;
      column += cell.width;
    }
    lines_.push_back(std::move(line));
  }
  return &lines_;
}

void StatusCards::show(std::size_t index, const render::SessionStatusRecord* shown,
                       render::Renderer& renderer, const render::UiPalette& palette) const {
  if (shown == nullptr) {
    renderer.set_overlay(index, render::OverlayLayer::SessionStatus, std::nullopt);
    return;
  }
  render::OverlayContent content = render::status_overlay_content(*shown, palette);
  const std::optional<SessionId> selected = text_session_;
  if (text_selection_ && selected && card(*selected) == shown) {
    const render::GridLayout& g = shown->grid;
    const render::TextBlock block{0, g.x + g.pad_left, g.y + g.pad_top, g.cell_width, g.cell_height};
    const std::vector<std::string>& text = *lines(*selected);
    const std::vector<std::string_view> views(text.begin(), text.end());
    const auto end = [](const TextPoint& p) {
      // Rows are 64 bits wide in a TextPoint and 32 here; without the clamp, row 0x1'0000'0000
      // would become row 0.
      return render::SelectionEnd{static_cast<std::uint32_t>(std::min<std::uint64_t>(p.row, 0xFFFF'FFFF)),
                                  p.column};
    };
    const render::TextSelection range{end(text_selection_->first), end(text_selection_->second)};
    std::vector<render::OverlayShape> under;
    for (const render::ColorSpan& span : render::text_selection_spans(palette, range, views, block, handles_)) {
      under.push_back({span.rect, span.color, true});
    }
    // Goes in front of the card's own shapes, so the highlight comes first in the list.
    content.shapes.insert(content.shapes.begin(), under.begin(), under.end());
  }
  renderer.set_overlay(index, render::OverlayLayer::SessionStatus, content);
}

void StatusCards::select(SessionId id, std::optional<TextRange> range, bool handles,
                         render::Renderer& renderer, const render::UiPalette& palette) {
  const std::optional<SessionId> before = text_session_;
  text_session_ = id;
  text_selection_ = range;
  handles_ = handles;
  // The new selection is already stored, so redrawing the previous card here removes its
  // highlight. Without this step two cards could look selected.
  if (before && *before != id) {
    if (const auto index = cards_.index_of(*before)) show(*index, card(*before), renderer, palette);
  }
  if (const auto index = cards_.index_of(id)) show(*index, card(id), renderer, palette);
}

void StatusCards::update(const Session& session, std::vector<render::Chip> buttons,
                         std::span<const render::VisibleSession> shown, render::Renderer& renderer,
                         const render::UiPalette& palette) {
  auto [shown_card, index] = cards_.entry(session.id, shown, renderer);
  std::optional<render::SessionStatusRecord> card = card_of(session, std::move(buttons), palette);
  // Two empty cards are equal too, so a new record for a session without a notice reaches no
  // renderer call.
  if (card == shown_card) return;
  shown_card = std::move(card);
  // The selection was of the text the card no longer shows.
  if (text_session_ == session.id) text_selection_.reset();
  if (text_session_ && !cards_.has(*text_session_)) {
    text_session_.reset();
    text_selection_.reset();
  }
  show(index, shown_card ? &*shown_card : nullptr, renderer, palette);
}

}  // namespace vexa::app
