// SessionId in the App's own namespace, for a header that names sessions without reading them
// (session.h).
#pragma once

#include "render/session_id.h"

namespace vexa::app {

// What finds a session again after the dock tree changed.
using render::SessionId;

}  // namespace vexa::app
