// The App's side of the tab band's menus (TabMenuActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::TabMenuHooks final : public TabMenuActions {
 public:
  explicit TabMenuHooks(AppCore& app) : app_(app) {}

  std::optional<std::string> shortcut_label(CommandId command) const override;
  bool has_applet(Applet applet) const override;
  std::uint64_t running_forward_count() const override;
  bool toggle_session_mute(SessionId id) override;
  bool show_session_info(SessionId id) override;
  bool launch(LaunchRequest request) override;
  bool confirm_close_tab(const DockPath& path, std::size_t index) override;
  bool confirm_close_tabs(std::vector<SessionId> sessions, std::size_t ssh_count) override;
  bool move_session_to(const DockPath& path, std::size_t from, std::size_t to) override;
  bool request_quit() override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
