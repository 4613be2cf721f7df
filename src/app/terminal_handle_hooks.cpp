#include "app/terminal_handle_hooks.h"

namespace vexa::app {

bool App::TerminalHandleHooks::focus_session(const DockPath& path, std::size_t index) {
  return app_.focus_session(path, index);
}

void App::TerminalHandleHooks::set_primary_from_selection() { app_.set_primary_from_selection(); }

}  // namespace vexa::app
