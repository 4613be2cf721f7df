// StatusCards: the status card of each shown terminal session: the tracked notice of its
// transport (connecting, an exit report) drawn as an overlay over its pane. A card's index among
// the records is its overlay slot in the session status layer; the cards of sessions no longer
// shown go with their slots. Which sessions are shown and when to update are the App's.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "app/pane_slots.h"
#include "app/session.h"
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

 private:
  PaneSlots<render::SessionStatusRecord> cards_{render::kSessionStatusLayer};
};

}  // namespace vexa::app
