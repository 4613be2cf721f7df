// The stand-in session of a local shell or container terminal that could not start: its tab
// opens and shows why.
#pragma once

#include <string_view>

#include "session/transport_channels.h"
#include "session/transport_session.h"

namespace vexa::desktop {

// One notice holding the message (tone failure, local-shell kind); output already closed; input
// and sizes go nowhere; no stop and no exit report. `kind` is a local shell or a container.
[[nodiscard]] session::TransportChannels failed_shell_session(std::string_view message,
                                                              session::TransportKind kind);

}  // namespace vexa::desktop
