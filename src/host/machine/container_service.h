// The container service of the running program: each job on a thread "vexa-containers" of its
// own, its outcomes posted under its request id; builds stopped through their cancel events;
// and the watch of the engine's events, one reader at a time, started after a snapshot.
#pragma once

#include <memory>

#include "base/runtime_thread.h"
#include "machine/container_service.h"

namespace vexa::host::machine {

[[nodiscard]] std::shared_ptr<vexa::machine::ContainerService> container_service_new(
    vexa::machine::JobPoster post, vexa::machine::EngineChangePoster changed,
    base::ThreadStart start = base::start_plain_runtime_thread);

}  // namespace vexa::host::machine
