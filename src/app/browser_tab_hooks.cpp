/*
 * Carries requests from the browser tabs and their bars into the app's menu, prompts, pages, focus
 * list, keys and clipboard. Nothing is stored here but a reference to the app, so each answer
 * reflects the app's state at the time of the call, and the app must outlive both this object and
 * the hooks it hands out. The bars' hooks look up the browser tabs on each call, so they can be
 * built early but must not be called before the tabs exist.
 */
#include "app/browser_tab_hooks.h"

namespace vexa::app {

BrowserBarHooks AppCore::BrowserTabHooks::bar_hooks(AppCore& app) {
  return {
      .active_pane = [&app] { return app.browser_tabs_.active_pane(); },
      .sync_views = [&app] { app.browser_tabs_.sync_views(); },
      .command =
          [&app](const BrowserCommand& command) { return app.browser_tabs_.command(command); },
      .focus_tab = [&app](const DockPath& path,
                          std::size_t index) { (void)app.focus_session(path, index); },
      .modifiers = [&app] { return app.keys_.modifiers(); },
      .clipboard = [&app] { return app.clipboard_.get(); },
  };
}

void AppCore::BrowserTabHooks::open_launch(const LaunchRequest& request) {
  (void)app_.open_launch(request);
}

render::PixelRect AppCore::BrowserTabHooks::content_rect() const { return app_.content_rect(); }

bool AppCore::BrowserTabHooks::window_hidden() const { return app_.window_hidden_; }

// One of the four is enough: a menu, a shown prompt, the open focus list or an app page on the
// stack.
bool AppCore::BrowserTabHooks::menu_or_dialog_open() const {
  return app_.menu_.state().has_value() || app_.prompts_.shown() != nullptr ||
         app_.focus_list_.is_open() || !app_.pages_.app_stack().empty();
}

bool AppCore::BrowserTabHooks::page_over(SessionId pane) const { return app_.pages_.showing(pane); }

bool AppCore::BrowserTabHooks::open_menu(render::PixelRect anchor, std::vector<MenuItem> items) {
  return app_.open_menu(anchor, std::move(items));
}

void AppCore::BrowserTabHooks::ask(PromptDialog dialog) {
  (void)app_.prompts_.queue(std::move(dialog));
}

void AppCore::BrowserTabHooks::tab_retitled() { app_.update_title(); }

void AppCore::BrowserTabHooks::browsing_data_cleared(bool ok) { app_.browsing_data_cleared(ok); }

void AppCore::BrowserTabHooks::preview_arrived(std::uint64_t pane) {
  app_.focus_list_.take_browser_preview(pane);
}

bool AppCore::BrowserTabHooks::command_available(CommandId command) const {
  return app_.command_available(command);
}

// No key press stands behind the command, so an empty key event goes with the match.
void AppCore::BrowserTabHooks::run_shortcut(CommandId command) {
  KeyEvent key;
  (void)app_.dispatch_shortcut(ShortcutMatch{command, false, false}, key);
}

// The app keeps ownership; callers only borrow the pointer.
AppClipboard* AppCore::BrowserTabHooks::clipboard() { return app_.clipboard_.get(); }

}  // namespace vexa::app
