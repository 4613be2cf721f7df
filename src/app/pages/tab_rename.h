// The inline rename of a tab: a field over the tab itself, holding at most 128 characters of
// its title. The tab is named by identity, so a tab that moved keeps its field. TabRename owns
// it: whether it is open, its keys, presses and drawing; saving renames the session through
// the session commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/dock/dock_chrome.h"
#include "app/input/input_tracker.h"
#include "app/input/key_routing.h"
#include "app/input/shortcut_bindings.h"
#include "app/model/app_clipboard.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/font_sizes.h"
#include "app/model/key_event.h"
#include "app/pages/chrome_tooltips.h"
#include "app/pages/session_commands.h"
#include "base/text_field.h"
#include "render/overlay_slots.h"

namespace vexa::app {

inline constexpr std::size_t kTabRenameChars = 128;

// The peers the field reads and calls.
struct TabRenameParts {
  // The modifiers held and the bindings of the field's keys.
  const KeyRouting& keys;
  const ShortcutBindings& shortcuts;
  // Copied and cut text goes here; none when the platform has none.
  AppClipboard* clipboard;
  // The interface text, and the tab strips as last drawn: the field lies over its tab.
  const FontSizes& fonts;
  const DockChrome::Layouts& strips;
  // The field replaces the hover popover.
  ChromeTooltips& tooltips;
  // Saving renames the session.
  SessionCommands& sessions;
};

class TabRename {
 public:
  // The open field's state.
  struct State {
    base::TextField field;
    SessionId session;
    // Where the field was drawn, for presses in it.
    std::optional<render::PixelRect> box;
    std::uint32_t cell_width = 1;
  };

  TabRename(AppContext& context, TabRenameParts parts) : context_(context), parts_(parts) {}

  const std::optional<State>& state() const { return state_; }
  bool is_open() const { return state_.has_value(); }

  // The field opens over the tab with its title selected; Enter (or a press elsewhere) saves,
  // Escape cancels. Opening another replaces it.
  bool begin(const DockPath& path, std::size_t index);
  bool finish(bool commit);
  // A key while the field is open (it takes every key); typed and pasted text for it.
  bool key(const KeyEvent& event);
  bool text_input(const std::string& text);
  void paste(const std::string& line);
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);
  // The field over its tab, or nothing while closed or while the tab is not shown.
  void draw();

 private:
  // Where the session's tab is drawn; none when its strip shows no such tab.
  std::optional<render::PixelRect> tab_rect(SessionId id) const;

  AppContext& context_;
  TabRenameParts parts_;
  std::optional<State> state_;
};

}  // namespace vexa::app
