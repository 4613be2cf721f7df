// The texts of the questions asked before tabs close and before quitting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/model/session.h"

namespace vexa::app {

// The session's title as a prompt names it: trimmed, marks removed, "Untitled" when empty.
std::string session_display_title(const Session& session);
// "This will close {count} {tabs}…", by how many of them are SSH sessions.
std::string close_tabs_message(std::size_t count, std::size_t ssh_count);
// The quit question's message, naming the running forwards.
std::string quit_message(std::uint64_t forwards);

}  // namespace vexa::app
