// StatusCards: the status card of each shown terminal session: the tracked notice of its
// transport (connecting, an exit report) drawn as an overlay over its pane. A card's index among
// the records is its overlay slot in the session status layer; the cards of sessions no longer
// shown go with their slots. Which sessions are shown and when to update are the App's.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "app/model/pane_slots.h"
#include "app/model/session.h"
#include "app/terminal_view/text_selection.h"
#include "render/renderer.h"
#include "render/session_status_overlay.h"
#include "render/ui_palette.h"

namespace vexa::app {

class StatusCards {
 public:
  // Whether the session has a record: a card, or the note that it has none.
  bool has(SessionId id) const;
  // Draws the session's card as its tracked notice says, after dropping the cards of sessions
  // that are neither shown nor this one; the renderer hears of a card only when it changed.
  // `buttons`: the card's action buttons.
  void update(const Session& session, std::vector<render::Chip> buttons,
              std::span<const render::VisibleSession> shown, render::Renderer& renderer,
              const render::UiPalette& palette);
  // The index of the session's card button under a point.
  std::optional<std::size_t> button_at(SessionId id, float x, float y) const;
  // The session's card as drawn; null when it shows none.
  const render::SessionStatusRecord* card(SessionId id) const;

  // The card whose text the pointer selects, and the selection over its rows. One card holds a
  // selection at a time; it goes when that card changes or goes.
  std::optional<SessionId> text_session() const { return text_session_; }
  std::optional<TextRange> text_selection() const { return text_selection_; }
  // The card's rows as lines of text, each cell at its column, for selection and copy.
  const std::vector<std::string>* lines(SessionId id) const;
  // Selects in the session's card (none clears), drawing the selection under its text, with
  // `handles` its touch handles.
  void select(SessionId id, std::optional<TextRange> range, bool handles, render::Renderer& renderer,
              const render::UiPalette& palette);

 private:
  void show(std::size_t index, const render::SessionStatusRecord* card, render::Renderer& renderer,
            const render::UiPalette& palette) const;

  PaneSlots<render::SessionStatusRecord> cards_{render::OverlayLayer::SessionStatus};
  std::optional<SessionId> text_session_;
  std::optional<TextRange> text_selection_;
  bool handles_ = false;
  mutable std::vector<std::string> lines_;
};

}  // namespace vexa::app
