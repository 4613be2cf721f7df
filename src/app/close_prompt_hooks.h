// The App's side of the close questions (ClosePromptActions): the tab closed once answered.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::ClosePromptHooks final : public ClosePromptActions {
 public:
  explicit ClosePromptHooks(AppCore& app) : app_(app) {}

  bool close_tab(const DockPath& path, std::size_t index) override;
  bool close_sessions(const std::vector<SessionId>& ids) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
