#include "app/close_prompt_hooks.h"

namespace vexa::app {

bool App::ClosePromptHooks::close_tab(const DockPath& path, std::size_t index) {
  return app_.close_tab(path, index);
}

}  // namespace vexa::app
