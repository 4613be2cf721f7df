// SharedEvent: a manual-reset event any thread can set and any number wait on, as one eventfd
// shared by reference count. Job cancels and the end of an event stream are such events; the
// process streams poll them beside their sockets, so setting one wakes a blocked read.
#pragma once

#include <expected>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "base/unique_fd.h"
#include "containers/engine_error.h"

namespace vexa::containers {

class SharedEvent {
 public:
  // An unset event; failure is a ServiceCall "eventfd" with its errno.
  [[nodiscard]] static std::expected<SharedEvent, EngineError> create();

  // Sets the event; it stays set. Never fails.
  void set() const;
  [[nodiscard]] bool is_set() const;

  // True when the event was set within the time (none: no limit), false when the time ran out.
  [[nodiscard]] std::expected<bool, EngineError> wait(std::optional<base::Duration> limit) const;

  // For poll: readable once set.
  [[nodiscard]] int fd() const { return state_->fd.get(); }

 private:
  struct State {
    base::UniqueFd fd;
  };
  explicit SharedEvent(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace vexa::containers
