/*
 * Separates progress from job endings; any outcome type not named below counts as final, including
 * new ones.
 */
#include "machine/job_outcome.h"

namespace vexa::machine {

bool is_final_outcome(const JobOutcome& outcome) {
  return !std::holds_alternative<outcomes::Stage>(outcome) && !std::holds_alternative<outcomes::LayerStatus>(outcome) &&
         !std::holds_alternative<outcomes::OutputLine>(outcome);
}

}  // namespace vexa::machine
