// The App's side of the drops (FileDropActions): the terminal pane under a point, a page's
// answer and typing into a session.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class App::FileDropHooks final : public FileDropActions {
 public:
  explicit FileDropHooks(App& app) : app_(app) {}

  Session* terminal_session_at(double x, double y) override;
  void perform(AppAction action) override;
  void paste_into_session(SessionId id, const std::string& text) override;

 private:
  App& app_;
};

}  // namespace vexa::app
