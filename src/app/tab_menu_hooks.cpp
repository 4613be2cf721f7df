#include "app/tab_menu_hooks.h"

namespace vexa::app {

std::optional<std::string> AppCore::TabMenuHooks::shortcut_label(CommandId command) const {
  return app_.shortcut_label(command);
}

bool AppCore::TabMenuHooks::has_applet(Applet applet) const {
  return app_.launches_.has_opener(applet);
}

std::uint64_t AppCore::TabMenuHooks::running_forward_count() const {
  return app_.running_forward_count();
}

bool AppCore::TabMenuHooks::toggle_session_mute(SessionId id) {
  return app_.toggle_session_mute(id);
}

bool AppCore::TabMenuHooks::show_session_info(SessionId id) { return app_.show_session_info(id); }

bool AppCore::TabMenuHooks::launch(LaunchRequest request) {
  return app_.launch(std::move(request));
}

bool AppCore::TabMenuHooks::confirm_close_tab(const DockPath& path, std::size_t index) {
  return app_.confirm_close_tab(path, index);
}

bool AppCore::TabMenuHooks::confirm_close_tabs(std::vector<SessionId> sessions,
                                               std::size_t ssh_count) {
  return app_.confirm_close_tabs(std::move(sessions), ssh_count);
}

bool AppCore::TabMenuHooks::move_session_to(const DockPath& path, std::size_t from,
                                            std::size_t to) {
  return app_.move_session_to(path, from, to);
}

bool AppCore::TabMenuHooks::request_quit() { return app_.request_quit(); }

}  // namespace vexa::app
