// The App's side of the session commands (SessionCommandActions): a tab opened again in place,
// closed or retitled, and the handed-off pictures' cards.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::SessionCommandHooks final : public SessionCommandActions {
 public:
  explicit SessionCommandHooks(AppCore& app) : app_(app) {}

  void reopen_session(const DockPath& path, std::size_t index,
                      const LaunchRequest& request) override;
  bool close_tab(const DockPath& path, std::size_t index) override;
  void titles_changed(bool window_title, bool toasts) override;
  bool close_hand_off_card(Session& session) override;
  bool retry_hand_off(Session& session) override;
  AppClipboard* clipboard() override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
