// Carries out one container job on its own thread: which machine session it takes (and whether
// it may start the machine), which lock it holds, which engine calls it makes, and which stages
// it reports on the way. Also the snapshot the pages draw, and the table of running builds that
// a Stop Build cancels.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

#include "machine/container_job.h"
#include "machine/job_outcome.h"
#include "host/machine/machine_session.h"

namespace vexa::host::machine {

// Posts one outcome of the job; safe from any thread.
using JobReporter = std::function<void(vexa::machine::JobOutcome)>;

[[nodiscard]] std::expected<vexa::machine::JobOutcome, vexa::machine::MachineError> container_job_runner(std::uint64_t request,
                                                                                    vexa::machine::ContainerJob job,
                                                                                    const JobReporter& report);

[[nodiscard]] std::expected<vexa::machine::JobOutcome, vexa::machine::MachineError> machine_snapshot(
    const std::optional<MachineSession>& session);

// Signals the cancel event of the request's running build; nothing for any other id.
void cancel_build(std::uint64_t request);

}  // namespace vexa::host::machine
