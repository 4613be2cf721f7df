#include "app/scrollbar_hooks.h"

namespace vexa::app {

bool App::ScrollbarHooks::focus_session(const DockPath& path, std::size_t index) {
  return app_.focus_session(path, index);
}

void App::ScrollbarHooks::note_redraw() { app_.redraw_requested_ = true; }

}  // namespace vexa::app
