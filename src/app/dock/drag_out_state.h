// The outgoing drags of remote items: the one prepared for the window to start, and those the
// window started, by the number it gave them. A started drag stays while the receiver may still
// copy its files; one that ended without a drop is cancelled and let go of.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/model/window_event_handler.h"
#include "transport/outgoing_drag.h"

namespace vexa::app {

struct DragOutState {
  std::unique_ptr<DragRequest> request;  // taken by the window
  std::shared_ptr<transport::OutgoingDrag> pending;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<transport::OutgoingDrag>>> started;
};

}  // namespace vexa::app
