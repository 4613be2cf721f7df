// The stand-in session of a terminal that could not start (a shell, a container's shell, an SSH
// session, or a tab whose terminal could not be made): its tab opens and shows why.
#pragma once

#include <string_view>

#include "session/transport_channels.h"
#include "session/transport_session.h"

namespace vexa::session {

// One notice holding the message (tone failure, of the transport's kind); output already closed;
// input and sizes go nowhere; no stop and no exit report.
[[nodiscard]] TransportChannels failed_shell_session(std::string_view message, TransportKind kind);

}  // namespace vexa::session
