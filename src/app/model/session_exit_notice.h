// The "Disconnecting" notice of a session whose program has exited: shown over every such
// session when a phone's window is asked to close, before the close question is answered.
#pragma once

#include "app/model/dock_tree.h"

namespace vexa::app {

// True when the session's tracked target became the notice; false while its transport runs,
// when its end carried no exit code, or when the same notice is shown already. Only reads the
// transport: a running session is left running.
bool record_session_exit(Session& session);

// The same for every session of the tree, marking each changed one for redraw; true when any
// tracked target changed.
bool refresh_exit_notices(DockNode& root);

}  // namespace vexa::app
