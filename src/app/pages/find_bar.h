// The find bars of the shown terminal sessions: each drawn bar's layout (for the pointer) in
// the slot of its position in the find-bar overlay layer, and the button under the pointer.
#pragma once

#include <cstdint>
#include <string>

#include "app/model/pane_slots.h"
#include "render/find_bar.h"

namespace vexa::app {

inline constexpr render::OverlayLayer kFindBarLayer = render::OverlayLayer::FindBars;

struct FindBars {
  PaneSlots<render::FindBarLayout> bars{kFindBarLayer};
  std::uint8_t hovered = render::kFindBarNoButton;
};

// The query as one line: line breaks and other controls become spaces.
[[nodiscard]] std::string search_query_text(std::string_view pasted);

}  // namespace vexa::app
