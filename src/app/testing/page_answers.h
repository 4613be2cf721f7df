// What tests read from pages' answers: the container job an action runs and the labels of
// footer buttons.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/app_action.h"

namespace vexa::app::testing {

// The job an answer runs; none when it runs none.
inline std::optional<PageRequest::RunContainerJob> job_of(AppAction& answer) {
  auto* request = std::get_if<AppAction::Request>(&answer.value);
  if (request == nullptr) return std::nullopt;
  auto* run = std::get_if<PageRequest::RunContainerJob>(&request->request.value);
  if (run == nullptr) return std::nullopt;
  return std::move(*run);
}

inline std::vector<std::string> labels(const std::vector<FooterButton>& buttons) {
  std::vector<std::string> out;
  for (const FooterButton& button : buttons) out.push_back(button.label);
  return out;
}

}  // namespace vexa::app::testing
