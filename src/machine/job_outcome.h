// What comes back of a container job on the UI thread under its request id (JobOutcome):
// stages and lines on the way, then exactly one final outcome.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "containers/container_usage.h"
#include "machine/container_error.h"

namespace vexa::machine {

struct MachineSnapshot;   // machine/machine_snapshot.h
struct ContainerDetails;  // machine/container_details.h

struct ContainerSize {
  std::string id;
  std::int64_t size = 0;
  friend bool operator==(const ContainerSize&, const ContainerSize&) = default;
};

enum class JobStage : std::uint32_t {
  Busy = 0,         // another process holds the machine; the job waits
  MachineReady = 1,  // the machine is being made ready
  Fetching = 2,
  Unpacking = 3,
  Creating = 4,
  Starting = 5,
  Stopping = 6,  // a container is being stopped
};

namespace outcomes {
struct Snapshot { std::shared_ptr<const MachineSnapshot> snapshot; };
struct Details { std::shared_ptr<const ContainerDetails> details; };
struct Usage { containers::ContainerUsage usage; };
struct Stage { JobStage stage = JobStage::Busy; float fraction = 0; };
struct LayerStatus { std::optional<std::string> layer; std::string status; };
struct OutputLine { std::string line; };
struct Sizes { std::vector<ContainerSize> sizes; };
struct Created { std::string id; };
struct Done {};
struct Failed { ContainerError error; };
}  // namespace outcomes

using JobOutcome = std::variant<outcomes::Snapshot, outcomes::Details, outcomes::Usage, outcomes::Stage,
                                outcomes::LayerStatus, outcomes::OutputLine, outcomes::Sizes, outcomes::Created,
                                outcomes::Done, outcomes::Failed>;

// Whether the outcome ends its job (stages, layer statuses and output lines do not).
[[nodiscard]] bool is_final_outcome(const JobOutcome& outcome);

}  // namespace vexa::machine
