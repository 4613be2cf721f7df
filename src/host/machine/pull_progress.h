// The progress of a pull as the page shows it: per-layer counts become one "Fetching" or
// "Unpacking" share, reported only when it changes, and each layer's status once per text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "machine/job_outcome.h"
#include "containers/engine_session.h"

namespace vexa::host::machine {

class PullProgress {
 public:
  // The stage (Fetching or Unpacking) and share to report for the message, if any.
  [[nodiscard]] std::optional<std::pair<vexa::machine::JobStage, float>> update(const containers::ProgressMessage& message);
  // A layer status to report: a new text for its layer.
  [[nodiscard]] std::optional<vexa::machine::outcomes::LayerStatus> status(const containers::ProgressMessage& message);

 private:
  using Layers = std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>;
  std::optional<vexa::machine::JobStage> phase_;
  std::uint32_t last_percent_ = 0;
  Layers fetch_;
  Layers unpack_;
  std::map<std::optional<std::string>, std::string> last_status_;
};

}  // namespace vexa::host::machine
