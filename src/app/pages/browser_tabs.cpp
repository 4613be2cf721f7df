// Browser tabs: their panes follow the dock layout, their events reach the tab and its bar, and
// the shortcut keys taken from a page run here.
#include "app/pages/browser_tabs.h"
#include "app/model/app_command.h"

#include <algorithm>
#include <set>

#include "app/browser/browser_bar_placement.h"
#include "app/model/dock_layout.h"
#include "app/model/docks_area.h"
#include "app/input/shortcut_pages.h"
#include "app/pages/browser_page_menu.h"
#include "app/pages/browser_settings_edits.h"
#include "app/pages/focus_list.h"
#include "app/pages/page_stacks.h"
#include "app/pages/popup_menu.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/touch_key_bar.h"
#include "app/pages/window_activation.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "render/browser_bar.h"
#include "render/scene_assembly.h"

namespace vexa::app {

// Only builds the request and sends it up; the result of the sending is dropped, so a caller
// learns nothing about whether a tab opened.
void BrowserTabs::open(const std::string& address, DockTarget dock) {
  LaunchRequest request;
  request.applet = Applet::Browser;
  request.dock_target = std::move(dock);
  request.address = address;
  (void)commands_.send(AppCommand::OpenSession{request});
}

// The empty checks come before active_session(), which needs a dock with a session in it.
std::optional<std::uint64_t> BrowserTabs::active_pane() const {
  const WindowState& window = context_.window_state();
  if (window.dock_layout.empty() || window.focused_leaf().sessions.empty()) {
    return std::nullopt;
  }
  const Session& active = window.active_session();
  if (active.kind != SessionKind::Browser) return std::nullopt;
  return active.id.value;
}

// Takes the same way as a row of the page's menu, through run_edit_request, but for whichever pane
// is active now.
bool BrowserTabs::command(const BrowserCommand& command) {
  const std::optional<std::uint64_t> pane = active_pane();
  return pane && run_edit_request(*pane, browser_edit::Command{command});
}

// Rebuilds everything from the dock tree on each call, in a fixed order: bar states before the bar
// placement that reads them, views before the covering worked out from them, the panes' sync
// before their pictures are taken, and focus last. Without an available browser it does nothing.
void BrowserTabs::sync_views() {
  if (!panes_.available()) return;
  const double scale = context_.window().scale_factor();
  const render::PixelRect content = docks_area(context_);
  const WindowState& window = context_.window_state();
  // ids lists the browser tabs of every dock laid out, hidden ones included; views holds only
  // those whose page is to be seen.
  std::vector<std::uint64_t> ids;
  std::vector<BrowserView> views;
  for (const DockLayoutEntry& entry : window.dock_layout) {
    const DockLeaf* leaf = leaf_at_path(window.dock_root, entry.path);
    const std::optional<render::PixelRect> dock =
        layout_split_fractions(window.dock_root, entry.path, content);
    // A layout entry that no longer matches a leaf or has no area is passed over.
    if (leaf == nullptr || !dock) continue;
    const render::PixelRect rect = render::rect_below_top_band(*dock, scale);
    for (std::size_t i = 0; i < leaf->sessions.size(); ++i) {
      const Session& session = leaf->sessions[i];
      if (session.kind != SessionKind::Browser) continue;
      ids.push_back(session.id.value);
      // Every browser tab has bar state from here on; the bar's drawing needs it.
      bars_.states().try_emplace(session.id.value);
      // At most one tab in each dock passes, its active one; the others stay in ids without a
      // view.
      if (i == leaf->active && !session.hidden && !window.window_hidden) {
        // The page goes below the bar.
        const auto bar = browser_bar_placement(window.dock_root, bars_.states(), entry, scale);
        // The bar's height is taken off the top and off the height alike: an area at y 40 and 600
        // high with a bar of 36 puts the page at y 76, 564 high.
        const std::uint32_t top = bar ? bar->height : 0;
        views.push_back({rect.x, rect.y + top, rect.width, rect.height - top, session.id.value, false, false});
      }
    }
  }
  // Drops the bar state of tabs that are gone. It has to wait until ids is complete, or tabs in
  // docks not yet visited would lose theirs.
  std::erase_if(bars_.states(), [&](const auto& entry) {
    return std::ranges::find(ids, entry.first) == ids.end();
  });
  const std::set<std::uint64_t> covered = covered_panes(views);
  panes_.sync(ids, views, covered);
  draw_cover_pictures();
  // A menu, dialog or page over the page takes the keyboard back to the window.
  const std::optional<std::uint64_t> active = active_pane();
  // Toasts are left out on purpose of this test: they cover a pane in covered_panes but do not
  // take the keyboard from it.
  const bool taken = covered_by_overlay() || (active && peers_.pages.showing(SessionId{*active}));
  panes_.focus(bars_.has_focus() || taken ? std::nullopt : active);
}

// Used both for the covering and for the keyboard, so the two agree on what counts as an overlay.
// A page in a single pane's stack is not counted here.
bool BrowserTabs::covered_by_overlay() const {
  return peers_.menu.state().has_value() || peers_.prompts.shown() != nullptr ||
         peers_.focus_list.is_open() || !peers_.pages.app_stack().empty();
}

// Works on the views alone, so a tab that is not shown is never reported as covered.
std::set<std::uint64_t> BrowserTabs::covered_panes(const std::vector<BrowserView>& views) const {
  std::set<std::uint64_t> covered;
  const bool everything = covered_by_overlay();
  const auto overlaps = [](const render::PixelRect& a, const BrowserView& b) {
    // Strict comparisons, so edges that only touch do not count: a toast at x 100 and 50 wide ends
    // at 150 and leaves a view starting at x 150 uncovered.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  for (const BrowserView& view : views) {
    const bool page = peers_.pages.showing(SessionId{view.pane_id});
    // A toast that has no layout has no place on the screen and covers nothing.
    const bool toast = std::ranges::any_of(peers_.toasts.state().list, [&](const AlertToast& t) {
      return t.layout && overlaps(t.layout->content.rect, view);
    });
    if (everything || page || toast) covered.insert(view.pane_id);
  }
  return covered;
}

// Clearing comes before drawing, since the other way round would wipe the fresh pictures. With
// nothing to clear and nothing fresh, the renderer is left alone.
void BrowserTabs::draw_cover_pictures() {
  BrowserPanes::CoverPictures pictures = panes_.take_cover_pictures();
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr || (!pictures.clear && pictures.fresh.empty())) return;
  if (pictures.clear) renderer->clear_texture_quads();
  for (const BrowserSnapshot& picture : pictures.fresh) {
    // A snapshot may come without pixels; there is nothing to draw for it.
    if (!picture.pixels) continue;
    renderer->draw_texture_quad(picture.pane_id,
                                 {picture.view_x, picture.view_y, picture.view_width, picture.view_height},
                                 picture.width, picture.height, *picture.pixels);
  }
}

// The panes see each event first, and a false from them ends it here. What passes is sorted by
// type, and a type without a branch of its own only causes a redraw. The event is taken by
// reference, so it has to live until the call returns.
void BrowserTabs::handle_event(BrowserEvent& event) {
  if (!panes_.take_event(event)) return;
  DockNode& root = context_.window_state().dock_root;
  std::visit(
      base::Overloaded{
          [&](browser_event::NavigationState& state) {
            // Both can be absent when the event arrives, the session or the pane's page state;
            // then neither bar nor title is touched.
            Session* session = find_session_by_id_mut(root, SessionId{state.pane_id});
            const BrowserPageState* page = panes_.page(state.pane_id);
            if (session == nullptr || page == nullptr) return;
            bars_.navigated(state.pane_id, page);
            // The tab shows the page's title, else its address.
            (void)run_edit_request(state.pane_id, browser_edit::SetTitle{page->title.value_or(page->address)});
            context_.redraw(Redraw::now());
          },
          [&](browser_event::FocusChanged& changed) {
            // A click into the page takes the keyboard from the bar.
            const auto bar = bars_.states().find(changed.pane_id);
            // Acts only when the page gained focus while some part of the bar held it; losing
            // focus leaves the bar as it is.
            if (changed.focused && bar != bars_.states().end() &&
                bar->second.focus.part != BarFocusPart::None) {
              // The bar's text is reset in its state alone, so the session's overlays are marked
              // dirty to have the bar drawn again.
              browser_bar_reset_text(bar->second);
              if (Session* s = find_session_by_id_mut(root, SessionId{changed.pane_id})) {
                s->dirty |= dirty::overlays;
              }
            }
            context_.redraw(Redraw::now());
          },
          [&](browser_event::BrowsingDataCleared& cleared) {
            peers_.browser_settings.data_cleared(!cleared.error);
          },
          [&](browser_event::PagePreview& preview) {
            peers_.focus_list.take_browser_preview(preview.pane_id);
          },
          [&](browser_event::AcceleratorCommand& accelerator) {
            run_accelerator(accelerator.command);
          },
          [&](browser_event::Download& download) { take_download(download); },
          [&](browser_event::ContextMenu& menu) { (void)open_menu(menu.info); },
          [&](browser_event::PermissionRequested& request) {
            // The page waits for the answer; closing the question denies.
            (void)peers_.prompts.queue(allow_deny_question(
                request.question, request.message,
                PromptAction::AnswerBrowserPermission{request.request_id, true},
                PromptAction::AnswerBrowserPermission{request.request_id, false}));
          },
          [&](browser_event::NewWindowRequested& request) {
            // A page's new window opens as a tab beside it.
            const auto at = find_session_path(root, SessionId{request.pane_id});
            // The dock is looked up by the asking pane, not by focus, so the tab lands beside its
            // page even when another dock is focused. If that pane is no longer in the tree, the
            // focused dock takes it.
            open(request.uri, at ? DockTarget{at->first} : DockTarget{FocusedDock{}});
          },
          [&](auto&) { context_.redraw(Redraw::now()); },
      },
      event);
}

// False when the pane has no shown view, as there is then no corner to place the menu from.
bool BrowserTabs::open_menu(const ContextMenuInfo& info) {
  const std::optional<BrowserView> shown = panes_.shown_view(info.pane_id);
  if (!shown) return false;
  AppClipboard* clipboard = peers_.clipboard;
  const std::vector<std::string> formats = clipboard != nullptr ? clipboard->available_formats() : std::vector<std::string>{};
  // Paste is enabled only for this exact format name; a clipboard holding an image alone leaves
  // the row disabled.
  const bool can_paste = std::ranges::find(formats, "text/plain") != formats.end();
  const auto keys = [&](CommandId command) {
    return command_keys_label(peers_.shortcuts, context_.settings().menu_shortcuts, command);
  };
  std::vector<MenuItem> items = browser_page_menu(
      SessionId{info.pane_id}, info, clipboard != nullptr, can_paste,
      {keys(CommandId::NavigationBack), keys(CommandId::NavigationForward), keys(CommandId::NavigationReload),
       keys(CommandId::NavigationStop)});
  // The point is the page's, in window pixels from the view's corner.
  const auto x = shown->x + static_cast<std::uint32_t>(std::clamp<std::int32_t>(info.x, 0, static_cast<std::int32_t>(shown->width)));
  // The clamp runs on signed values before the cast, so a negative point cannot wrap round to a
  // huge one. For a view at y 76 and 564 high, -5 gives 76 and 700 gives 640.
  const auto y = shown->y + static_cast<std::uint32_t>(std::clamp<std::int32_t>(info.y, 0, static_cast<std::int32_t>(shown->height)));
  // The menu is anchored to a rectangle, so the point becomes one of a single pixel.
  return peers_.menu.open({x, y, 1, 1}, std::move(items));
}

// Runs on the pane the row was made for, which need not be the active one by now. True means that
// the step reported success, except for a new tab, where it is returned without a check.
bool BrowserTabs::run_menu(const MenuAction::BrowserMenu& entry) {
  const std::uint64_t pane = entry.pane.value;
  const auto send = [&](BrowserCommand command) { return run_edit_request(pane, browser_edit::Command{command}); };
  // Goes through the same table as run_accelerator, so a menu row and its key give the pane the
  // same command. A command the table does not know returns false.
  const auto shortcut = [&](CommandId command) {
    const std::optional<BrowserCommand> browser_command = browser_command_for(command);
    return browser_command && send(*browser_command);
  };
  switch (entry.command) {
    case BrowserMenuCommand::Back: return shortcut(CommandId::NavigationBack);
    case BrowserMenuCommand::Forward: return shortcut(CommandId::NavigationForward);
    case BrowserMenuCommand::Stop: return shortcut(CommandId::NavigationStop);
    case BrowserMenuCommand::Reload: return shortcut(CommandId::NavigationReload);
    case BrowserMenuCommand::ZoomIn: return shortcut(CommandId::BrowserZoomIn);
    case BrowserMenuCommand::ZoomOut: return shortcut(CommandId::BrowserZoomOut);
    case BrowserMenuCommand::ResetZoom: return shortcut(CommandId::BrowserZoomReset);
    case BrowserMenuCommand::SelectAll: return send(browser_command::SelectAll{});
    case BrowserMenuCommand::Cut: return send(browser_command::Cut{});
    case BrowserMenuCommand::Paste: return run_edit_request(pane, browser_edit::Paste{});
    case BrowserMenuCommand::CopyText: {
      AppClipboard* clipboard = peers_.clipboard;
      // Copies the text the row was built with, not the page's selection at this moment, and needs
      // no pane for it.
      return clipboard != nullptr && clipboard->write_text(entry.text);
    }
    case BrowserMenuCommand::OpenUrl: return run_edit_request(pane, browser_edit::Open{entry.text});
    case BrowserMenuCommand::OpenUrlInNewTab: {
      // Looked up when the row is run, as the tab may have moved or closed while the menu was
      // open; the focused dock stands in for a lost one.
      const auto at = find_session_path(context_.window_state().dock_root, entry.pane);
      open(entry.text, at ? DockTarget{at->first} : DockTarget{FocusedDock{}});
      return true;
    }
  }
  // Each case above returns, so this is reached only by a value that has no case.
  return false;
}

// No pane is passed in: a key that stands for a browser command goes to the active pane. Other
// commands are checked for availability first, and one that does not apply now is dropped without
// a redraw.
void BrowserTabs::run_accelerator(CommandId command) {
  if (const std::optional<BrowserCommand> browser_command = browser_command_for(command)) {
    (void)this->command(*browser_command);
    return;
  }
  // The keys pages let through for the tabs: run as if the window had them.
  if (!peers_.availability.command_available(command)) return;
  (void)commands_.send(AppCommand::RunCommand{command});
  context_.redraw(Redraw::now());
}

}  // namespace vexa::app
