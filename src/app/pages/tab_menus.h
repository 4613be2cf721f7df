// TabMenus: the menus of the tab band. A tab's own menu (an SSH tab's files, find, the finger
// mode, the address bar, rename, the session's details, pin, mute, closing it or its
// neighbours, moving it), the new-tab menu of everything the launcher offers, and the
// application menu (the palette, then the settings pages), each opened at a window point; and
// what their entries do. The entries name sessions, not positions, so a tab that moved while
// the menu was open is still the one acted on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dock/docking_state.h"
#include "app/model/app_command.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/launcher.h"
#include "app/model/shortcut_registry.h"
#include "app/pages/menu_model.h"
#include "render/pixel_math.h"

namespace vexa::app {

class BrowserBars;
class BrowserPanes;
class ClosePrompts;
class DockTabDrag;
class FindBar;
class Launches;
class PinnedView;
class PopupMenu;
class SessionCommands;
class ShortcutBindings;
class TabRename;
class TouchKeyBar;

// The parts whose state the menus show and whose commands their entries run: the keys beside
// the entries, the page applets that can open, the forwards the new-tab menu counts.
struct TabMenuParts {
  const ShortcutBindings& shortcuts;
  const Launches& launches;
  const ClosePrompts& close_prompts;
  SessionCommands& session_commands;
  PopupMenu& menu;
  TouchKeyBar& key_bar;
  BrowserPanes& browser;
  BrowserBars& browser_bars;
  PinnedView& pinned_view;
  FindBar& find_bar;
  TabRename& tab_rename;
  DockTabDrag& tab_drag;
};

class TabMenus {
 public:
  // What reaches across the App (launching, closing, muting, moving tabs, quitting) goes up
  // through the commands.
  TabMenus(AppContext& context, TabMenuParts parts, AppCommands& commands)
      : context_(context), parts_(parts), commands_(commands) {}

  bool open_tab_menu(const DockPath& path, std::size_t index, double x, double y);
  bool open_new_tab_menu(double x, double y);
  // Anchored under the application menu button, or at the pointer when none is shown.
  bool open_settings_menu(std::optional<render::PixelRect> button);
  bool run_tab_menu(const MenuAction::TabMenu& entry);
  bool run_launch_entry(const MenuAction::Launch& entry);
  // The tabs a tab's close entry would close; none when there are none.
  [[nodiscard]] std::optional<TabsToClose> tabs_to_close(const DockPath& path, std::size_t position,
                                                         CloseScope scope) const;

 private:
  AppContext& context_;
  // The keys of a command as menus show them; none without a binding or with labels off.
  [[nodiscard]] std::optional<std::string> shortcut_label(CommandId command) const;

  TabMenuParts parts_;
  AppCommands& commands_;
};

}  // namespace vexa::app
