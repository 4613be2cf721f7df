// Browser tabs: their panes follow the dock layout, their events reach the tab and its bar, and
// the shortcut keys taken from a page run here.
#include <algorithm>
#include <set>

#include "app/app.h"
#include "app/browser/browser_bar_placement.h"
#include "app/model/dock_layout.h"
#include "app/pages/window_activation.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "render/browser_bar.h"
#include "render/scene_assembly.h"

namespace vexa::app {

// Takes the same road as the launcher, as a request for the browser applet, so a tab opened from a
// page or a menu gets no special setup. The dock target decides where it lands.
void App::open_browser_tab(const std::string& address, DockTarget dock) {
  LaunchRequest request;
  request.applet = Applet::Browser;
  request.dock_target = std::move(dock);
  request.address = address;
  open_launch(request);
}

// The calls capture this app and ask it afresh each time, so the bars never hold a stale pane or
// clipboard. The app has to outlive the bars that hold them.
BrowserBarHooks App::browser_bar_hooks() {
  return {
      .active_pane = [this] { return active_browser_pane(); },
      .sync_views = [this] { sync_browser_views(); },
      .command = [this](const BrowserCommand& command) { return browser_command(command); },
      .focus_tab = [this](const DockPath& path,
                          std::size_t index) { (void)focus_session(path, index); },
      .modifiers = [this] { return keys_.modifiers(); },
      .clipboard = [this] { return clipboard_.get(); },
  };
}

// The pane id of the focused tab if it is a browser. An empty layout or a focused dock without
// sessions is ruled out first, because active_session() needs a session to return.
std::optional<std::uint64_t> App::active_browser_pane() const {
  if (window_state_.dock_layout.empty() || window_state_.focused_leaf().sessions.empty()) {
    return std::nullopt;
  }
  const Session& active = window_state_.active_session();
  if (active.kind != SessionKind::Browser) return std::nullopt;
  return active.id.value;
}

// Acts on the focused browser tab and gives false when there is none. The menu's entries do not
// come through here, as they name their pane themselves.
bool App::browser_command(const BrowserCommand& command) {
  const std::optional<std::uint64_t> pane = active_browser_pane();
  return pane && run_browser_edit_request(*pane, browser_edit::Command{command});
}

// Brings the browser's native views in line with the dock layout. It gathers two lists: ids names
// the browser tabs found in the docks, background ones included, while views holds only those on
// the screen with their rectangles. From these follow which bar states survive, which panes are
// covered and who has the keyboard.
void App::sync_browser_views() {
  if (!browser_.available()) return;
  const double scale = window_->scale_factor();
  const render::PixelRect content = content_rect();
  std::vector<std::uint64_t> ids;
  std::vector<BrowserView> views;
  for (const DockLayoutEntry& entry : window_state_.dock_layout) {
    const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, entry.path);
    const std::optional<render::PixelRect> dock =
        layout_split_fractions(window_state_.dock_root, entry.path, content);
    if (leaf == nullptr || !dock) continue;
    const render::PixelRect rect = render::rect_below_top_band(*dock, scale);
    for (std::size_t i = 0; i < leaf->sessions.size(); ++i) {
      const Session& session = leaf->sessions[i];
      if (session.kind != SessionKind::Browser) continue;
      ids.push_back(session.id.value);
      // Every browser tab has bar state from here on; the bar's drawing needs it.
      browser_bars_.states().try_emplace(session.id.value);
      // Only the front tab of a dock gets a view, and none does while the window is hidden. The
      // others stay in ids, so they keep their bar state.
      if (i == leaf->active && !session.hidden && !window_hidden_) {
        // The page goes below the bar.
        const auto bar =
            browser_bar_placement(window_state_.dock_root, browser_bars_.states(), entry, scale);
        // The bar takes its height off the top of the page: a rectangle at y 40 with height 600
        // and a bar of 36 gives a page at y 76 with height 564. Without a bar the page fills the
        // rectangle.
        const std::uint32_t top = bar ? bar->height : 0;
        views.push_back({rect.x, rect.y + top, rect.width, rect.height - top, session.id.value, false, false});
      }
    }
  }
  // Forgets the bars of tabs that are gone. This has to wait until the loop has gone through the
  // docks, since ids is complete only then.
  std::erase_if(browser_bars_.states(), [&](const auto& entry) {
    return std::ranges::find(ids, entry.first) == ids.end();
  });
  const std::set<std::uint64_t> covered = covered_browser_panes(views);
  browser_.sync(ids, views, covered);
  draw_browser_cover_pictures();
  // A menu, dialog or page over the page takes the keyboard back to the window.
  const std::optional<std::uint64_t> active = active_browser_pane();
  const bool taken = menu_or_dialog_open() || (active && pages_.showing(SessionId{*active}));
  // No page gets the keyboard while the bar has it or something lies over the page; passing no
  // pane is how the window keeps it.
  browser_.focus(browser_bars_.has_focus() || taken ? std::nullopt : active);
}

bool App::menu_or_dialog_open() const {
  return menu_.state().has_value() || prompts_.shown() != nullptr || focus_list_.is_open() ||
         !pages_.app_stack().empty();
}

// Picks the shown panes that something is drawn over. A menu or dialog covers all of them wherever
// it stands, a page covers only its own pane, and a toast covers the panes it overlaps.
std::set<std::uint64_t> App::covered_browser_panes(const std::vector<BrowserView>& views) const {
  std::set<std::uint64_t> covered;
  const bool everything = menu_or_dialog_open();
  const auto overlaps = [](const render::PixelRect& a, const BrowserView& b) {
    // The comparisons are strict, so rectangles that only touch do not overlap: a toast ending at
    // x 100 leaves a view that starts at 100 uncovered.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  for (const BrowserView& view : views) {
    const bool page = pages_.showing(SessionId{view.pane_id});
    const bool toast = std::ranges::any_of(toasts_.state().list, [&](const AlertToast& t) {
      // A toast that has no layout yet has no place on the screen and covers nothing.
      return t.layout && overlaps(t.layout->content.rect, view);
    });
    if (everything || page || toast) covered.insert(view.pane_id);
  }
  return covered;
}

void App::draw_browser_cover_pictures() {
  BrowserPanes::CoverPictures pictures = browser_.take_cover_pictures();
  if (!renderer_ || (!pictures.clear && pictures.fresh.empty())) return;
  // Old pictures go first; clearing after the loop would wipe the fresh ones too. A clear with
  // nothing fresh is how the quads disappear when a cover ends.
  if (pictures.clear) renderer_->clear_texture_quads();
  for (const BrowserSnapshot& picture : pictures.fresh) {
    // The pixels are dereferenced below, so a picture without them is passed over.
    if (!picture.pixels) continue;
    renderer_->draw_texture_quad(picture.pane_id,
                                 {picture.view_x, picture.view_y, picture.view_width, picture.view_height},
                                 picture.width, picture.height, *picture.pixels);
  }
}

// The browser panes see the event first, and one they turn down goes no further. By the time a
// branch below runs, the pane's own record, such as the page read for a navigation, is what
// take_event left.
void App::handle_browser_event(BrowserEvent& event) {
  if (!browser_.take_event(event)) return;
  std::visit(
      base::Overloaded{
          [&](browser_event::NavigationState& state) {
            // The event may name a tab that has closed since, so both the session and the page are
            // checked before the bar or the title is touched.
            Session* session =
                find_session_by_id_mut(window_state_.dock_root, SessionId{state.pane_id});
            const BrowserPageState* page = browser_.page(state.pane_id);
            if (session == nullptr || page == nullptr) return;
            browser_bars_.navigated(state.pane_id, page);
            // The tab shows the page's title, else its address.
            (void)run_browser_edit_request(state.pane_id, browser_edit::SetTitle{page->title.value_or(page->address)});
            mark_redraw();
          },
          [&](browser_event::FocusChanged& changed) {
            // A click into the page takes the keyboard from the bar.
            const auto bar = browser_bars_.states().find(changed.pane_id);
            // Only a bar that holds the focus has anything to give up. A page losing focus, or
            // gaining it while the bar is idle, just causes a redraw.
            if (changed.focused && bar != browser_bars_.states().end() &&
                bar->second.focus.part != BarFocusPart::None) {
              browser_bar_reset_text(bar->second);
              if (Session* s = find_session_by_id_mut(window_state_.dock_root, SessionId{changed.pane_id})) {
                // Marks the session's overlays as changed, so that the bar is drawn again with its
                // reset text.
                s->dirty |= dirty::overlays;
              }
            }
            mark_redraw();
          },
          [&](browser_event::BrowsingDataCleared& cleared) { browsing_data_cleared(!cleared.error); },
          [&](browser_event::PagePreview& preview) { focus_list_.take_browser_preview(preview.pane_id); },
          [&](browser_event::AcceleratorCommand& accelerator) {
            run_browser_accelerator(accelerator.command);
          },
          [&](browser_event::Download& download) { take_download(download); },
          [&](browser_event::ContextMenu& menu) { (void)open_browser_menu(menu.info); },
          [&](browser_event::PermissionRequested& request) {
            // The page waits for the answer; closing the question denies.
            (void)prompts_.queue(allow_deny_question(request.question, request.message,
                                                     PromptAction::AnswerBrowserPermission{request.request_id, true},
                                                     PromptAction::AnswerBrowserPermission{request.request_id, false}));
          },
          [&](browser_event::NewWindowRequested& request) {
            // A page's new window opens as a tab beside it.
            const auto at = find_session_path(window_state_.dock_root, SessionId{request.pane_id});
            // The new tab goes into the dock of the page that asked, which need not be the focused
            // one. If that page's tab is gone, the focused dock takes it.
            open_browser_tab(request.uri, at ? DockTarget{at->first} : DockTarget{FocusedDock{}});
          },
          [&](auto&) { mark_redraw(); },
      },
      event);
}

// Builds the menu for a right-clicked page and opens it at the pointer. Without a shown view there
// is no place to put it, so the result is false.
bool App::open_browser_menu(const ContextMenuInfo& info) {
  const std::optional<BrowserView> shown = browser_.shown_view(info.pane_id);
  if (!shown) return false;
  const SessionId pane{info.pane_id};
  const std::string link = info.link_uri.value_or("");
  // Every entry carries the pane and the link the menu was opened for, so a choice still reaches
  // that page if another tab has become active.
  const auto item = [&](base::TextId label, BrowserMenuCommand command, bool enabled = true) {
    return MenuItem{base::text_string(label), std::nullopt, MenuAction{MenuAction::BrowserMenu{pane, command, link}},
                    enabled, false};
  };
  std::vector<MenuItem> items{
      item(base::TextId::CommandNavigationBack, BrowserMenuCommand::Back, info.can_go_back),
      item(base::TextId::CommandNavigationForward, BrowserMenuCommand::Forward, info.can_go_forward),
      item(base::TextId::CommandNavigationReload, BrowserMenuCommand::Reload),
  };
  if (info.kind == 2 || info.is_editable) items.push_back(item(base::TextId::Copy, BrowserMenuCommand::Copy));
  if (!link.empty()) {
    items.push_back(item(base::TextId::CopyLink, BrowserMenuCommand::CopyLink));
    items.push_back(item(base::TextId::OpenLinkInNewTab, BrowserMenuCommand::OpenLinkInNewTab));
  }
  // The first three rows are the navigation rows in every menu, so index 3 is the first that
  // depends on what was clicked, and it starts a new group. With only three rows there is no such
  // index.
  if (items.size() > 3) items[3].separator_before = true;
  // The point is the page's, in window pixels from the view's corner.
  const auto x = shown->x + static_cast<std::uint32_t>(std::clamp<std::int32_t>(info.x, 0, static_cast<std::int32_t>(shown->width)));
  // A point outside the view is moved to its edge: with a view at y 100 and height 500, a page y
  // of 620 becomes 500 and the anchor lands at 600. A negative one lands at the view's top.
  const auto y = shown->y + static_cast<std::uint32_t>(std::clamp<std::int32_t>(info.y, 0, static_cast<std::int32_t>(shown->height)));
  return open_menu({x, y, 1, 1}, std::move(items));
}

// Runs a chosen entry on the pane it carries, not on the active one. The result tells whether the
// command was taken, the text copied or the tab opened.
bool App::run_browser_menu(const MenuAction::BrowserMenu& entry) {
  const auto send = [&](BrowserCommand command) { return browser_.command(entry.pane.value, command); };
  switch (entry.command) {
    case BrowserMenuCommand::Back: return send(browser_command::Back{});
    case BrowserMenuCommand::Forward: return send(browser_command::Forward{});
    case BrowserMenuCommand::Reload: return send(browser_command::Reload{});
    case BrowserMenuCommand::Copy: return send(browser_command::Copy{});
    // Without a clipboard nothing is copied and the entry reports false.
    case BrowserMenuCommand::CopyLink: return clipboard_ != nullptr && clipboard_->write_text(entry.link);
    case BrowserMenuCommand::OpenLinkInNewTab: {
      // The dock is looked up when the entry is chosen, as the tab may have moved or closed since
      // the menu opened.
      const auto at = find_session_path(window_state_.dock_root, entry.pane);
      open_browser_tab(entry.link, at ? DockTarget{at->first} : DockTarget{FocusedDock{}});
      return true;
    }
  }
  return false;
}

// Handles a shortcut pressed while a page had the keyboard. A command that has a browser
// counterpart goes to the active page and ends there; the rest run as window shortcuts, and only
// if they are available now.
void App::run_browser_accelerator(CommandId command) {
  if (const std::optional<BrowserCommand> edge = browser_command_for(command)) {
    (void)browser_command(*edge);
    return;
  }
  // The keys pages let through for the tabs: run as if the window had them.
  if (!command_available(command)) return;
  // The page took the actual key press, so the shortcut runs with an empty key event and is found
  // by its command alone.
  KeyEvent key;
  (void)dispatch_shortcut(ShortcutMatch{command, false, false}, key);
  mark_redraw();
}

}  // namespace vexa::app
