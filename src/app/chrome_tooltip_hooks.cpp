/*
 * Answers what the tooltip code asks about the application by reading the AppCore at the moment of
 * each call, so nothing is cached here and an answer holds only until the app's state next
 * changes.
 */
#include "app/chrome_tooltip_hooks.h"

#include <variant>

#include "app/pages/close_prompts.h"

namespace vexa::app {

bool AppCore::ChromeTooltipHooks::modal_open() const {
  return app_.prompts_.shown() != nullptr || app_.menu_.shown();
}

std::uint8_t AppCore::ChromeTooltipHooks::find_bar_hovered() const {
  return app_.find_bar_.hovered();
}

bool AppCore::ChromeTooltipHooks::chrome_hover_allowed() const {
  // A dock gesture in any alternative other than monostate gives false, and so does a hovered
  // divider.
  return std::holds_alternative<std::monostate>(app_.dock_gesture()) && !app_.dividers_.hovered();
}

const std::vector<std::pair<DockPath, render::TabBarLayout>>&
AppCore::ChromeTooltipHooks::tab_layouts() const {
  return app_.tab_layouts();
}

std::string AppCore::ChromeTooltipHooks::tab_title(const Session& session) const {
  return session_display_title(session);
}

std::optional<std::string> AppCore::ChromeTooltipHooks::shortcut_label(CommandId command) const {
  return app_.shortcut_label(command);
}

std::pair<float, render::CellMetrics> AppCore::ChromeTooltipHooks::text_metrics() const {
  return app_.page_text_metrics(true);
}

render::PixelRect AppCore::ChromeTooltipHooks::window_area() const { return app_.window_area(); }

SessionPreview AppCore::ChromeTooltipHooks::session_preview(const Session& session) {
  // The app:: qualifier is required: unqualified, the name finds this one-argument method, which
  // hides the free function.
  return app::session_preview(session, app_.browser_, app_.pages_, app_.palette_);
}

}  // namespace vexa::app
