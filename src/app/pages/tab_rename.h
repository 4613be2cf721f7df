// The inline rename of a tab: a field over the tab itself, holding at most 128 characters of
// its title. The tab is named by identity, so a tab that moved keeps its field. TabRename owns
// it: whether it is open, its keys, presses and drawing; saving goes through
// TabRenameActions::rename_session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/input/input_tracker.h"
#include "app/input/shortcut_bindings.h"
#include "app/model/app_clipboard.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/key_event.h"
#include "base/text_field.h"
#include "render/overlay_slots.h"

namespace vexa::app {

inline constexpr std::size_t kTabRenameChars = 128;

// What the rename field asks of the App beyond the shared context.
class TabRenameActions {
 public:
  virtual ~TabRenameActions() = default;

  virtual std::uint32_t modifiers() const = 0;
  virtual const ShortcutBindings& shortcuts() const = 0;
  // None when the platform has none.
  virtual AppClipboard* clipboard() = 0;
  // Asks the clipboard for the field's text; it arrives as AppEvent::PasteText for the list's
  // fields, which the field takes while the focus list is closed.
  virtual void request_field_paste() = 0;
  // The field replaces an open menu.
  virtual void close_menu() = 0;
  virtual bool rename_session(SessionId id, std::string name) = 0;
  // Where the session's tab is drawn; none when its strip shows no such tab.
  virtual std::optional<render::PixelRect> tab_rect(SessionId id) const = 0;
  // The interface text size and cell.
  virtual std::pair<float, render::CellMetrics> interface_font() const = 0;

 protected:
  TabRenameActions() = default;
  TabRenameActions(const TabRenameActions&) = default;
  TabRenameActions& operator=(const TabRenameActions&) = default;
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

  TabRename(AppContext& context, TabRenameActions& actions)
      : context_(context), actions_(actions) {}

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
  AppContext& context_;
  TabRenameActions& actions_;
  std::optional<State> state_;
};

}  // namespace vexa::app
