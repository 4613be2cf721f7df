#include "app/page_hooks.h"

#include "app/input/shortcut_match.h"

namespace vexa::app {

bool AppCore::PageHooks::perform(AppAction action) {
  return app_.perform_action(std::move(action));
}

bool AppCore::PageHooks::keyboard_in_use() const { return app_.keys_.keyboard_in_use(); }

void AppCore::PageHooks::pages_redrawn() {
  // A page's preview beside the focus list may read differently now.
  const std::optional<FocusList::State>& list = app_.focus_list_.state();
  if (list && list->preview && app_.pages_.session_pages().contains(list->preview->session)) {
    app_.focus_list_.note_preview_output(list->preview->session, base::clock_now(app_.clock_));
  }
}

std::pair<float, render::CellMetrics> AppCore::PageHooks::text_metrics(bool plain) const {
  return app_.page_text_metrics(plain);
}

render::PixelRect AppCore::PageHooks::window_area() const { return app_.window_area(); }

std::uint32_t AppCore::PageHooks::modifiers() const { return app_.keys_.modifiers(); }

const ShortcutBindings& AppCore::PageHooks::shortcuts() const { return app_.shortcuts_; }

AppClipboard* AppCore::PageHooks::clipboard() { return app_.clipboard_.get(); }

bool AppCore::PageHooks::run_page_shortcut(const KeyEvent& event, std::uint32_t mods) {
  const auto match = match_shortcut_page(app_.shortcuts_, event, mods, app_);
  return match && app_.dispatch_shortcut(*match, event);
}

PressTarget AppCore::PageHooks::hit_test(float x, float y) { return app_.hit_test(x, y, false); }

bool AppCore::PageHooks::follow_drag_out(double x, double y) {
  return app_.drag_out_.follow_press(app_.page_input_, app_.pages_, x, y);
}

bool AppCore::PageHooks::open_text_field_menu(std::size_t field, double x, double y) {
  return app_.open_text_field_menu(field, x, y);
}

}  // namespace vexa::app
