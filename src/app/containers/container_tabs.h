// The actions that open a container's shell or its logs in a new tab; the Containers page and
// a container's details page offer both.
#pragma once

#include <string>

namespace vexa::app {

struct AppAction;

// A shell tab in the container; without a shell of its own the App picks the remembered one.
[[nodiscard]] AppAction open_container_shell_tab(const std::string& name, const std::string& id);
[[nodiscard]] AppAction open_container_logs_tab(const std::string& name, const std::string& id);

}  // namespace vexa::app
