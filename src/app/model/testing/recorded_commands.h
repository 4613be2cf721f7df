// RecordedCommands: the AppCommands of a feature tested alone. It keeps every command sent, in
// order, and carries none out: each send answers false.
#pragma once

#include <utility>
#include <vector>

#include "app/model/app_command.h"

namespace vexa::app::testing {

class RecordedCommands final : public AppCommands {
 public:
  bool send(AppCommand command) override {
    sent.push_back(std::move(command));
    return false;
  }

  std::vector<AppCommand> sent;
};

}  // namespace vexa::app::testing
