// The running machine as this process shares it: one cached session for the jobs, the event
// watch and the container tabs; attaching to a machine another instance started; starting,
// creating and stopping it under its lock; and leaving it when the program ends (the last
// instance stops it unless keep-running is on, by a process of its own that outlives the
// program). No call may run on the UI thread, except close_containers_at_exit.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "containers/engine_session.h"
#include "machine/container_error.h"

namespace vexa::host::machine {

struct MachineConnection {
  containers::EngineService service;
  containers::EngineSession session;
};
// Shared by every holder; lives until the last lets go.
using MachineSession = std::shared_ptr<MachineConnection>;

// The cached or an attached running session; never starts the machine.
[[nodiscard]] std::optional<MachineSession> current_machine_session();
// The running session of this user's machine, if one runs; never starts it.
[[nodiscard]] std::expected<std::optional<MachineSession>, vexa::machine::MachineError> attach_machine_session();
// The running machine, started first (under its lock) when needed.
[[nodiscard]] std::expected<MachineSession, vexa::machine::MachineError> machine_session();
// The caller holds the MachineLock for these three.
[[nodiscard]] std::expected<MachineSession, vexa::machine::MachineError> start_machine_session();
[[nodiscard]] std::expected<MachineSession, vexa::machine::MachineError> create_machine();
// Stops the machine's running containers (10 s each), then its service.
[[nodiscard]] std::expected<void, vexa::machine::MachineError> stop_machine_session();

// Present when the machine's service ended unasked since a session was last cached: its
// message, when it gave one.
[[nodiscard]] std::optional<std::optional<std::string>> last_unexpected_end();

// Leaves the machine with the users handle of an instance: under the machine's lock, stops it
// when no other instance uses it. Whether it stopped it.
bool leave_machine(base::UniqueFd mine);
// Run once at exit, on its own thread: leaves the machine, stopping it when this is the last
// instance and keep-running is off. Whether this instance stopped it.
bool leave_machine_at_exit();
// On the UI thread after its loop, at once: when keep-running is off, hands this instance's
// leave to the machine leaver (machine_leaver.h), which stops the machine after the program has
// ended; where the leaver cannot start, leaves on "vexa-containers-closing", waited for at
// most 20 s.
void close_containers_at_exit();

}  // namespace vexa::host::machine
