// The container service of the running program: each job on a thread "vexa-containers" of its
// own, its outcomes posted under its request id; builds stopped through their cancel events;
// and the watch of the engine's events, one reader at a time, started after a snapshot.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "machine/container_service.h"

namespace vexa::host::machine {

// Starts a detached named thread; false when it could not (tests inject failures here).
using ThreadStarter = std::function<bool(std::string_view name, std::function<void()> body)>;

[[nodiscard]] bool start_detached_thread(std::string_view name, std::function<void()> body);

[[nodiscard]] std::shared_ptr<vexa::machine::ContainerService> container_service_new(
    vexa::machine::JobPoster post, vexa::machine::EngineChangePoster changed, ThreadStarter start = start_detached_thread);

}  // namespace vexa::host::machine
