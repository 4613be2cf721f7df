// The App's side of the drops (FileDropActions): the terminal pane under a point, a page's
// answer and typing into a session.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::FileDropHooks final : public FileDropActions {
 public:
  explicit FileDropHooks(AppCore& app) : app_(app) {}

  Session* terminal_session_at(double x, double y) override;
  void perform(AppAction action) override;
  void paste_into_session(SessionId id, const std::string& text) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
