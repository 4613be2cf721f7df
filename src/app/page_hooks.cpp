/*
 * Forwards the page input's questions and commands to the App it was built with, keeping no state
 * beyond that reference, so the App must outlive it.
 */
#include "app/page_hooks.h"

#include "app/input/shortcut_match.h"

namespace vexa::app {

std::uint32_t AppCore::PageHooks::modifiers() const { return app_.keys_.modifiers(); }

const ShortcutBindings& AppCore::PageHooks::shortcuts() const { return app_.shortcuts_; }

AppClipboard* AppCore::PageHooks::clipboard() { return app_.clipboard_.get(); }

bool AppCore::PageHooks::run_page_shortcut(const KeyEvent& event, std::uint32_t mods) {
  // Dispatch runs only on a match, so false means that no shortcut matched or that the dispatch
  // itself returned false.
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
