#include "app/chrome_tooltip_hooks.h"

#include <variant>

#include "app/pages/close_prompts.h"

namespace vexa::app {

bool App::ChromeTooltipHooks::modal_open() const {
  return app_.prompts_.shown() != nullptr || app_.menu_.shown();
}

std::uint8_t App::ChromeTooltipHooks::find_bar_hovered() const { return app_.find_bar_.hovered(); }

bool App::ChromeTooltipHooks::chrome_hover_allowed() const {
  return std::holds_alternative<std::monostate>(app_.dock_gesture()) && !app_.dividers_.hovered();
}

const std::vector<std::pair<DockPath, render::TabBarLayout>>& App::ChromeTooltipHooks::tab_layouts()
    const {
  return app_.tab_layouts();
}

std::string App::ChromeTooltipHooks::tab_title(const Session& session) const {
  return session_display_title(session);
}

std::optional<std::string> App::ChromeTooltipHooks::shortcut_label(CommandId command) const {
  return app_.shortcut_label(command);
}

std::pair<float, render::CellMetrics> App::ChromeTooltipHooks::text_metrics() const {
  return app_.page_text_metrics(true);
}

render::PixelRect App::ChromeTooltipHooks::window_area() const { return app_.window_area(); }

SessionPreview App::ChromeTooltipHooks::session_preview(const Session& session) {
  return app::session_preview(session, app_.browser_, app_.pages_, app_.palette_);
}

}  // namespace vexa::app
