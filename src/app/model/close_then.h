// The action that leaves the current page and then runs a page request.
#pragma once

#include "app/model/app_action.h"

namespace vexa::app {

[[nodiscard]] AppAction close_then(PageRequest request);

}  // namespace vexa::app
