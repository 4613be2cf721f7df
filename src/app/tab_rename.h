// The inline rename of a tab: a field over the tab itself, holding at most 128 characters of
// its title. The tab is named by identity, so a tab that moved keeps its field.
#pragma once

#include <optional>

#include "app/dock_tree.h"
#include "base/text_field.h"
#include "render/overlay_slots.h"

namespace vexa::app {

inline constexpr std::size_t kTabRenameChars = 128;

struct TabRename {
  base::TextField field;
  SessionId session;
  // Where the field was drawn, for presses in it.
  std::optional<render::PixelRect> box;
  std::uint32_t cell_width = 1;
};

}  // namespace vexa::app
