#include "app/browser_tab_hooks.h"

namespace vexa::app {

BrowserBarHooks App::BrowserTabHooks::bar_hooks(App& app) {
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

void App::BrowserTabHooks::open_launch(const LaunchRequest& request) {
  (void)app_.open_launch(request);
}

render::PixelRect App::BrowserTabHooks::content_rect() const { return app_.content_rect(); }

bool App::BrowserTabHooks::window_hidden() const { return app_.window_hidden_; }

bool App::BrowserTabHooks::menu_or_dialog_open() const {
  return app_.menu_.state().has_value() || app_.prompts_.shown() != nullptr ||
         app_.focus_list_.is_open() || !app_.pages_.app_stack().empty();
}

bool App::BrowserTabHooks::page_over(SessionId pane) const { return app_.pages_.showing(pane); }

bool App::BrowserTabHooks::open_menu(render::PixelRect anchor, std::vector<MenuItem> items) {
  return app_.open_menu(anchor, std::move(items));
}

void App::BrowserTabHooks::ask(PromptDialog dialog) {
  (void)app_.prompts_.queue(std::move(dialog));
}

void App::BrowserTabHooks::tab_retitled() { app_.update_title(); }

void App::BrowserTabHooks::browsing_data_cleared(bool ok) { app_.browsing_data_cleared(ok); }

void App::BrowserTabHooks::preview_arrived(std::uint64_t pane) {
  app_.focus_list_.take_browser_preview(pane);
}

bool App::BrowserTabHooks::command_available(CommandId command) const {
  return app_.command_available(command);
}

void App::BrowserTabHooks::run_shortcut(CommandId command) {
  KeyEvent key;
  (void)app_.dispatch_shortcut(ShortcutMatch{command, false, false}, key);
}

AppClipboard* App::BrowserTabHooks::clipboard() { return app_.clipboard_.get(); }

}  // namespace vexa::app
