/*
 * Passes the answered close questions on to the AppCore held by reference, returning its result
 * unchanged.
 */
#include "app/close_prompt_hooks.h"

namespace vexa::app {

bool AppCore::ClosePromptHooks::close_tab(const DockPath& path, std::size_t index) {
  return app_.close_tab(path, index);
}

bool AppCore::ClosePromptHooks::close_sessions(const std::vector<SessionId>& ids) {
  return app_.close_sessions(ids);
}

}  // namespace vexa::app
