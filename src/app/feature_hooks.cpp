/*
 * Answers the feature classes' calls from AppCore's own state, holding nothing but a reference to
 * the App, so an answer reflects the App at the moment of the call. Most methods forward to one
 * member or method and pass its result back. The others do a little more: run_chord matches before
 * it dispatches, run_command and launch build the value the App's dispatcher takes, and anchor
 * works out a rectangle from the current tab layouts.
 */
#include "app/feature_hooks.h"

#include "app/input/shortcut_match.h"

namespace vexa::app {

bool AppCore::FeatureHooks::keyboard_in_use() const { return app_.keys_.keyboard_in_use(); }

std::uint32_t AppCore::FeatureHooks::modifiers() const { return app_.keys_.modifiers(); }

const ShortcutBindings& AppCore::FeatureHooks::shortcuts() const { return app_.shortcuts_; }

// Matches against the held modifiers the caller passes, not against modifiers() read afresh. False
// covers both a chord bound to nothing and a matched command whose dispatch returned false, so a
// caller can't tell the two apart.
bool AppCore::FeatureHooks::run_chord(const KeyEvent& event, std::uint32_t mods) {
  const auto match = match_shortcut(app_.shortcuts_, event, mods, app_);
  return match && app_.dispatch_shortcut(*match, event);
}

// Takes the same dispatch path as a key press but with a default KeyEvent, since no key started
// the command.
bool AppCore::FeatureHooks::run_command(CommandId command) {
  return app_.dispatch_shortcut(ShortcutMatch{command}, KeyEvent{});
}

// Null when the App holds no clipboard, so callers check before use. Ownership stays with the App.
AppClipboard* AppCore::FeatureHooks::clipboard() { return app_.clipboard_.get(); }

void AppCore::FeatureHooks::set_soft_keyboard(bool visible) {
  app_.key_bar_.set_soft_keyboard(visible);
}

// Hands out the App's own saved snapshot by reference: setting or resetting it here changes the
// App's state directly.
std::optional<DockSnapshot>& AppCore::FeatureHooks::pinned_view() {
  return app_.pinned_view_.saved();
}

bool AppCore::FeatureHooks::show_all_sessions() { return app_.show_all_sessions(); }

bool AppCore::FeatureHooks::pin_only(SessionId id) { return app_.pin_only(id); }

bool AppCore::FeatureHooks::confirm_close_tab(const DockPath& path, std::size_t index) {
  return app_.confirm_close_tab(path, index);
}

bool AppCore::FeatureHooks::rename_session(SessionId id, std::string name) {
  return app_.rename_session(id, std::move(name));
}

bool AppCore::FeatureHooks::show_session_info(SessionId id) { return app_.show_session_info(id); }

bool AppCore::FeatureHooks::asks_session(SessionId id) const {
  return app_.prompts_.asks_session(id);
}

SessionPreview AppCore::FeatureHooks::session_preview(const Session& session) {
  // The app:: qualifier is needed, because inside this class the plain name finds the member
  // itself and hides the free function.
  return app::session_preview(session, app_.browser_, app_.pages_, app_.palette_);
}

bool AppCore::FeatureHooks::browser_available() const { return app_.browser_.available(); }

bool AppCore::FeatureHooks::has_applet(Applet applet) const {
  return app_.launches_.has_opener(applet);
}

std::vector<LauncherEntry> AppCore::FeatureHooks::openable(
    std::vector<LauncherEntry> entries) const {
  return app_.openable(std::move(entries));
}

std::uint64_t AppCore::FeatureHooks::running_forward_count() const {
  return app_.running_forward_count();
}

bool AppCore::FeatureHooks::command_available(CommandId command) const {
  return app_.command_available(command);
}

std::optional<std::string> AppCore::FeatureHooks::shortcut_label(CommandId command) const {
  return app_.shortcut_label(command);
}

bool AppCore::FeatureHooks::launch(std::optional<LaunchRequest> request) {
  // An empty request is passed on as it is, leaving run_launch_entry to decide what launching
  // nothing in particular means.
  return app_.run_launch_entry(MenuAction::Launch{std::move(request)});
}

std::pair<float, render::CellMetrics> AppCore::FeatureHooks::text_metrics(bool plain) const {
  return app_.page_text_metrics(plain);
}

render::PixelRect AppCore::FeatureHooks::window_area() const { return app_.window_area(); }

// Starts from a strip of zero height along the top of the content area and replaces it with the
// tab layout rectangle of the focused pane. The strip remains when no layout has the focused path,
// so callers get a usable position and width even then.
render::PixelRect AppCore::FeatureHooks::anchor() const {
  const render::PixelRect content = app_.content_rect();
  render::PixelRect anchor{content.x, content.y, content.width, 0};
  for (const auto& [path, layout] : app_.tab_layouts()) {
    if (path == app_.window_state_.focused_path) anchor = layout.rect;
  }
  return anchor;
}

void AppCore::FeatureHooks::close_menu_and_dialog() {
  app_.close_overlay();
  app_.close_dialog();
}

}  // namespace vexa::app
