// BrowserTabs: the browser tabs in the window. Their panes follow the dock layout (a pane that a
// menu, dialog, page or toast covers shows its picture), the panes' events reach the tab and its
// bar, a page's own menu and the shortcut keys it lets through run here, edit requests go to the
// pane, and downloads show as toasts. It takes the panes, the bars and the overlays over them as
// peers; opening a tab, the window's title and the shortcut commands go up as AppCommands.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/browser/browser_bar.h"
#include "app/browser/browser_edit_request.h"
#include "app/browser/browser_panes.h"
#include "app/input/shortcut_bindings.h"
#include "app/input/shortcut_match.h"
#include "app/model/app_clipboard.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/browser_event.h"
#include "app/model/launcher.h"
#include "app/model/shortcut_registry.h"
#include "app/pages/alert_toasts.h"
#include "app/pages/menu_model.h"
#include "render/renderer.h"

namespace vexa::app {

class BrowserSettingsEdits;
class FocusList;
class PageStacks;
class PopupMenu;
class PromptQueue;
class TouchKeyBar;

// The peers the browser tabs read and call, built before them.
struct BrowserTabPeers {
  BrowserPanes& panes;
  BrowserBars& bars;
  AlertToastLayer& toasts;
  // The part of the window the docks share.
  const TouchKeyBar& key_bar;
  // A menu, dialog, focus list or window-wide page covers every pane; a pane's own page its own.
  PopupMenu& menu;
  PromptQueue& prompts;
  const PageStacks& pages;
  FocusList& focus_list;
  // The browser settings page hears of Clear Data's end.
  BrowserSettingsEdits& browser_settings;
  // Shortcut commands a page lets through run as the window's keys would, when they apply.
  const CommandAvailability& availability;
  // The keys the page's menu shows beside its navigation rows.
  const ShortcutBindings& shortcuts;
  // None when the platform has none.
  AppClipboard* clipboard;
};

class BrowserTabs {
 public:
  BrowserTabs(AppContext& context, AppCommands& commands, BrowserTabPeers peers)
      : context_(context),
        commands_(commands),
        panes_(peers.panes),
        bars_(peers.bars),
        peers_(peers) {}

  // Opens a tab showing the address in the dock named.
  void open(const std::string& address, DockTarget dock);
  // The active session of the focused dock when it is a browser tab: its pane.
  [[nodiscard]] std::optional<std::uint64_t> active_pane() const;
  // The active browser tab's pane runs the command; false without one.
  bool command(const BrowserCommand& command);
  // One edit request for a browser tab's pane; true when its step reported success (a paste:
  // when the clipboard was asked).
  bool run_edit_request(std::uint64_t pane_id, const BrowserEditRequest& request);
  // Places the panes over their tabs and hands focus to the focused one.
  void sync_views();
  void handle_event(BrowserEvent& event);
  // A row of a page's own menu, run on its pane; the zoom rows go the zoom keys' way.
  bool run_menu(const MenuAction::BrowserMenu& entry);

 private:
  // Overlays over the panes: a menu, dialog, focus list or window page covers them all; a
  // pane's own page or a toast covers the panes under it. Covered panes show their picture.
  [[nodiscard]] std::set<std::uint64_t> covered_panes(const std::vector<BrowserView>& views) const;
  void draw_cover_pictures();
  // The page's own menu at the point the engine reports.
  bool open_menu(const ContextMenuInfo& info);
  // The shortcut command a key in a pane stood for.
  void run_accelerator(CommandId command);
  // A download's notice, raised or brought up to date.
  void take_download(const browser_event::Download& download);

  // A menu, dialog, focus list or window-wide page is open.
  [[nodiscard]] bool covered_by_overlay() const;

  AppContext& context_;
  AppCommands& commands_;
  BrowserPanes& panes_;
  BrowserBars& bars_;
  BrowserTabPeers peers_;
};

}  // namespace vexa::app
