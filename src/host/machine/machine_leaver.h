// The machine leaver: the process that finishes a quitting instance's leave of the machine after
// the instance has ended, so that quitting does not wait for the containers and the service to
// stop. It is this program started again, detached (a session of its own, nobody's child), with
// kLeaveMachineArgument alone and the instance's users handle as descriptor kLeaverUsersFd: the
// instance stays counted as a user until the leaver holds the machine's lock, and a starting
// instance finds the machine either still in use or stopping under that lock.
#pragma once

#include <optional>
#include <string_view>

#include "base/unique_fd.h"

namespace vexa::host::machine {

inline constexpr std::string_view kLeaveMachineArgument = "--leave-machine-detached";
inline constexpr int kLeaverUsersFd = 3;

// Starts the leaver with a copy of the handle; whether it started. The caller closes its own.
[[nodiscard]] bool start_machine_leaver(const base::UniqueFd& users);

// First in a program's main: when this process is the leaver, leaves the machine and gives the
// exit status; none otherwise.
[[nodiscard]] std::optional<int> run_machine_leaver(int argc, char** argv);

}  // namespace vexa::host::machine
