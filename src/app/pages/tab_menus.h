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
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/launcher.h"
#include "app/model/shortcut_registry.h"
#include "app/pages/menu_model.h"
#include "render/pixel_math.h"

namespace vexa::app {

class BrowserBars;
class BrowserPanes;
class DockTabDrag;
class FindBar;
class PinnedView;
class PopupMenu;
class TabRename;
class TouchKeyBar;

// What the menus ask of the App.
class TabMenuActions {
 public:
  // The keys of a command as menus show them; none without a binding or with labels off.
  virtual std::optional<std::string> shortcut_label(CommandId command) const = 0;
  // Whether a page opener is registered for the applet.
  virtual bool has_applet(Applet applet) const = 0;
  virtual std::uint64_t running_forward_count() const = 0;
  virtual bool toggle_session_mute(SessionId id) = 0;
  virtual bool show_session_info(SessionId id) = 0;
  virtual bool launch(LaunchRequest request) = 0;
  // Closing, asked first where the settings say so.
  virtual bool confirm_close_tab(const DockPath& path, std::size_t index) = 0;
  virtual bool confirm_close_tabs(std::vector<SessionId> sessions, std::size_t ssh_count) = 0;
  virtual bool move_session_to(const DockPath& path, std::size_t from, std::size_t to) = 0;
  // The window's close request: true to quit now.
  virtual bool request_quit() = 0;

 protected:
  TabMenuActions() = default;
  TabMenuActions(const TabMenuActions&) = default;
  TabMenuActions& operator=(const TabMenuActions&) = default;
  ~TabMenuActions() = default;
};

// The parts whose state the menus show and whose commands their entries run.
struct TabMenuParts {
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
  TabMenus(AppContext& context, TabMenuParts parts, TabMenuActions& actions)
      : context_(context), parts_(parts), actions_(actions) {}

  bool open_tab_menu(const DockPath& path, std::size_t index, double x, double y);
  bool open_new_tab_menu(double x, double y);
  // Anchored under the application menu button, or at the pointer when none is shown.
  bool open_settings_menu(std::optional<render::PixelRect> button);
  bool run_tab_menu(const MenuAction::TabMenu& entry);
  bool run_launch_entry(const MenuAction::Launch& entry);
  // The tabs a tab's close entry would close; none when there are none.
  [[nodiscard]] std::optional<TabsToClose> tabs_to_close(const DockPath& path, std::size_t position,
                                                         CloseScope scope) const;
  // The launcher entries whose page has an opener (tabs always open).
  [[nodiscard]] std::vector<LauncherEntry> openable(std::vector<LauncherEntry> entries) const;

 private:
  AppContext& context_;
  TabMenuParts parts_;
  TabMenuActions& actions_;
};

}  // namespace vexa::app
