#include "app/pages/settings_pages.h"

#include "app/app_core.h"
#include "app/input/shortcut_pages.h"
#include "app/model/window_state.h"
#include "app/pages/about_pages.h"
#include "app/pages/theme_page.h"
#include "app/terminal_view/terminal_settings_page.h"

namespace vexa::app {

void register_settings_pages(AppCore& app) {
  app.set_page_opener(Applet::TerminalSettings, [&app](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<TerminalSettingsPage>(app.settings(), app.window_state().desktop_mode);
  });
  app.set_page_opener(Applet::About, [](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<AboutPage>();
  });
  app.set_page_opener(Applet::Shortcuts, [&app](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<ShortcutsPage>(app.shortcut_bindings());
  });
  app.set_page_opener(Applet::Theme, [&app](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<ThemePage>(app.settings().appearance(), app.window_state().desktop_mode);
  });
}

}  // namespace vexa::app
