// BrowserTabs: the browser tabs in the window. Their panes follow the dock layout (a pane that a
// menu, dialog, page or toast covers shows its picture), the panes' events reach the tab and its
// bar, a page's own menu and the shortcut keys it lets through run here, edit requests go to the
// pane, and downloads show as toasts. The panes and the bars are the App's parts, reached here;
// the menu, the dialogs and the pages over the panes are the App's (BrowserTabActions). It sits
// in the pages room because it builds the page's menu, its questions and its toasts.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/browser/browser_bar.h"
#include "app/browser/browser_edit_request.h"
#include "app/browser/browser_panes.h"
#include "app/model/app_clipboard.h"
#include "app/model/app_context.h"
#include "app/model/browser_event.h"
#include "app/model/launcher.h"
#include "app/model/shortcut_registry.h"
#include "app/pages/alert_toasts.h"
#include "app/pages/menu_model.h"
#include "app/pages/prompt_dialog.h"
#include "render/renderer.h"

namespace vexa::app {

// What the browser tabs ask of the App beyond the shared context.
class BrowserTabActions {
 public:
  // Opens a session for the request in the dock it names.
  virtual void open_launch(const LaunchRequest& request) = 0;
  // The part of the window the docks share.
  virtual render::PixelRect content_rect() const = 0;
  // Minimised: no pane is shown.
  virtual bool window_hidden() const = 0;
  // A menu, dialog, focus list or window-wide page is open: it covers every pane.
  virtual bool menu_or_dialog_open() const = 0;
  // The pane's own page is shown over it.
  virtual bool page_over(SessionId pane) const = 0;
  virtual bool open_menu(render::PixelRect anchor, std::vector<MenuItem> items) = 0;
  // Queues a question behind any shown one.
  virtual void ask(PromptDialog dialog) = 0;
  // A tab's title changed: the window's title follows the focused one.
  virtual void tab_retitled() = 0;
  virtual void browsing_data_cleared(bool ok) = 0;
  // A pane's picture for the focus list arrived.
  virtual void preview_arrived(std::uint64_t pane) = 0;
  // Shortcut commands a page lets through run as the window's keys would.
  virtual bool command_available(CommandId command) const = 0;
  virtual void run_shortcut(CommandId command) = 0;
  // None when the platform has none.
  virtual AppClipboard* clipboard() = 0;

 protected:
  BrowserTabActions() = default;
  BrowserTabActions(const BrowserTabActions&) = default;
  BrowserTabActions& operator=(const BrowserTabActions&) = default;
  ~BrowserTabActions() = default;
};

class BrowserTabs {
 public:
  BrowserTabs(AppContext& context, BrowserPanes& panes, BrowserBars& bars, AlertToastLayer& toasts,
              BrowserTabActions& actions)
      : context_(context), panes_(panes), bars_(bars), toasts_(toasts), actions_(actions) {}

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
  // A row of a page's own menu, run on its pane.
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

  AppContext& context_;
  BrowserPanes& panes_;
  BrowserBars& bars_;
  AlertToastLayer& toasts_;
  BrowserTabActions& actions_;
};

}  // namespace vexa::app
