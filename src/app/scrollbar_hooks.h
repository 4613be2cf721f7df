// The App's side of the terminal panes' scrollbars (ScrollbarInputActions).
#pragma once

#include "app/app.h"

namespace vexa::app {

class App::ScrollbarHooks final : public ScrollbarInputActions {
 public:
  explicit ScrollbarHooks(App& app) : app_(app) {}

  void note_redraw() override;

 private:
  App& app_;
};

}  // namespace vexa::app
