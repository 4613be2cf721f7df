// The action that leaves the current page and then runs a page request.
#pragma once

namespace vexa::app {

struct AppAction;
struct PageRequest;

[[nodiscard]] AppAction close_then(PageRequest request);

}  // namespace vexa::app
