// ContainerLink: the App's tie to the container machine: the service, made on first use, and
// the containers timer that ticks the open Containers pages once a second while one asks.
#pragma once

#include <memory>
#include <optional>

#include "base/clock.h"
#include "machine/container_service.h"

namespace vexa::app {

struct ContainerLink {
  static constexpr base::Duration kTickInterval{1, 0};

  std::shared_ptr<machine::ContainerService> service;
  bool asked = false;  // the platform was asked for the service (it may have none)
  std::optional<base::Instant> timer;
};

}  // namespace vexa::app
