// The App's side of the close questions (ClosePromptActions): the tab closed once answered.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class App::ClosePromptHooks final : public ClosePromptActions {
 public:
  explicit ClosePromptHooks(App& app) : app_(app) {}

  bool close_tab(const DockPath& path, std::size_t index) override;
  bool close_sessions(const std::vector<SessionId>& ids) override;

 private:
  App& app_;
};

}  // namespace vexa::app
