// The stand-in session of a local shell or container terminal that could not start: its tab
// opens and shows why.
#pragma once

#include <cstdint>
#include <string_view>

#include "session/transport_session.h"

namespace vexa::desktop {

// One notice holding the message (tone failure, local-shell kind); output already closed; input
// and sizes go nowhere; no stop and no exit report. `kind` is the transport kind (2 local
// shell, 1 container).
[[nodiscard]] session::TransportChannels failed_shell_session(std::string_view message,
                                                              std::uint8_t kind);

}  // namespace vexa::desktop
