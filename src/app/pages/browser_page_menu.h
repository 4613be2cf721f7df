// The rows of a browser page's own menu for what lies under the pointer: the link, the image or
// media, the selection or the field's edits, the frame, then navigation, zoom and the page's
// address, each group after a separator.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/model/browser_event.h"
#include "app/pages/menu_model.h"
#include "render/session_id.h"

namespace vexa::app {

// The keys shown beside Back, Forward, Reload and Stop; none for a command without keys.
struct NavigationShortcutTexts {
  std::optional<std::string> back;
  std::optional<std::string> forward;
  std::optional<std::string> reload;
  std::optional<std::string> stop;
};

// can_copy: there is a clipboard to copy to; can_paste: it holds text now.
[[nodiscard]] std::vector<MenuItem> browser_page_menu(render::SessionId pane, const ContextMenuInfo& info,
                                                      bool can_copy, bool can_paste,
                                                      NavigationShortcutTexts texts);

}  // namespace vexa::app
