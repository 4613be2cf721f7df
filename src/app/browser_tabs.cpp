// Browser tabs: their panes follow the dock layout, their events reach the tab and its bar, and
// the shortcut keys taken from a page run here.
#include <algorithm>

#include "app/app.h"
#include "app/browser/browser_bar_placement.h"
#include "app/model/dock_layout.h"
#include "app/pages/window_activation.h"
#include "base/overloaded.h"
#include "render/browser_bar.h"
#include "render/scene_assembly.h"

namespace vexa::app {

void App::open_browser_tab(const std::string& address, DockTarget dock) {
  LaunchRequest request;
  request.applet = Applet::Browser;
  request.dock_target = std::move(dock);
  request.address = address;
  open_launch(request);
}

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

std::optional<std::uint64_t> App::active_browser_pane() const {
  if (window_state_.dock_layout.empty() || window_state_.focused_leaf().sessions.empty()) {
    return std::nullopt;
  }
  const Session& active = window_state_.active_session();
  if (active.kind != SessionKind::Browser) return std::nullopt;
  return active.id.value;
}

bool App::browser_command(const BrowserCommand& command) {
  const std::optional<std::uint64_t> pane = active_browser_pane();
  return pane && run_browser_edit_request(*pane, browser_edit::Command{command});
}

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
      if (i == leaf->active && !session.hidden && !window_hidden_) {
        // The page goes below the bar.
        const auto bar =
            browser_bar_placement(window_state_.dock_root, browser_bars_.states(), entry, scale);
        const std::uint32_t top = bar ? bar->height : 0;
        views.push_back({rect.x, rect.y + top, rect.width, rect.height - top, session.id.value, false, false});
      }
    }
  }
  std::erase_if(browser_bars_.states(), [&](const auto& entry) {
    return std::ranges::find(ids, entry.first) == ids.end();
  });
  browser_.sync(ids, views);
  browser_.focus(browser_bars_.has_focus() ? std::nullopt : active_browser_pane());
}

void App::handle_browser_event(BrowserEvent& event) {
  if (!browser_.take_event(event)) return;
  std::visit(
      base::Overloaded{
          [&](browser_event::NavigationState& state) {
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
            if (changed.focused && bar != browser_bars_.states().end() &&
                bar->second.focus.part != BarFocusPart::None) {
              browser_bar_reset_text(bar->second);
              if (Session* s = find_session_by_id_mut(window_state_.dock_root, SessionId{changed.pane_id})) {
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
          [&](browser_event::NewWindowRequested& request) {
            // A page's new window opens as a tab beside it.
            const auto at = find_session_path(window_state_.dock_root, SessionId{request.pane_id});
            open_browser_tab(request.uri, at ? DockTarget{at->first} : DockTarget{FocusedDock{}});
          },
          [&](auto&) { mark_redraw(); },
      },
      event);
}

void App::run_browser_accelerator(CommandId command) {
  if (const std::optional<BrowserCommand> edge = browser_command_for(command)) {
    (void)browser_command(*edge);
    return;
  }
  // The keys pages let through for the tabs: run as if the window had them.
  if (!command_available(command)) return;
  KeyEvent key;
  (void)dispatch_shortcut(ShortcutMatch{command, false, false}, key);
  mark_redraw();
}

}  // namespace vexa::app
