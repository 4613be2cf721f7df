#include "app/page_hooks.h"

#include "app/input/shortcut_match.h"

namespace vexa::app {

bool App::PageHooks::perform(AppAction action) { return app_.perform_action(std::move(action)); }

bool App::PageHooks::keyboard_in_use() const { return app_.keys_.keyboard_in_use(); }

void App::PageHooks::pages_redrawn() {
  // A page's preview beside the focus list may read differently now.
  const std::optional<FocusList::State>& list = app_.focus_list_.state();
  if (list && list->preview && app_.pages_.session_pages().contains(list->preview->session)) {
    app_.focus_list_.note_preview_output(list->preview->session, base::clock_now(app_.clock_));
  }
}

std::pair<float, render::CellMetrics> App::PageHooks::text_metrics(bool plain) const {
  return app_.page_text_metrics(plain);
}

render::PixelRect App::PageHooks::window_area() const { return app_.window_area(); }

std::uint32_t App::PageHooks::modifiers() const { return app_.keys_.modifiers(); }

const ShortcutBindings& App::PageHooks::shortcuts() const { return app_.shortcuts_; }

AppClipboard* App::PageHooks::clipboard() { return app_.clipboard_.get(); }

bool App::PageHooks::run_page_shortcut(const KeyEvent& event, std::uint32_t mods) {
  const auto match = match_shortcut_page(app_.shortcuts_, event, mods, app_);
  return match && app_.dispatch_shortcut(*match, event);
}

PressTarget App::PageHooks::hit_test(float x, float y) { return app_.hit_test(x, y, false); }

bool App::PageHooks::follow_drag_out(double x, double y) {
  return app_.drag_out_.follow_press(app_.page_input_, app_.pages_, x, y);
}

bool App::PageHooks::open_text_field_menu(std::size_t field, double x, double y) {
  return app_.open_text_field_menu(field, x, y);
}

}  // namespace vexa::app
