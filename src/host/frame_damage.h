// Which rectangles of a rendered frame a presentation copies: the frame's damage while the
// screen still shows the previous frame whole at the same size, else the whole frame; each one
// clipped to the frame. Shared by every present path of the window.
#pragma once

#include "render/backend_types.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vexa::host {

// What the screen shows of the last presented frame.
struct ShownFrame {
  bool valid = false;  // shown completely, nothing painted over it since
  uint32_t width = 0;
  uint32_t height = 0;
};

// None for an incomplete frame (zero size, or fewer bytes than width x height x 4). Empty when
// nothing changed. `whole` asks for a full copy whatever the damage.
std::optional<std::vector<render::DamageRect>> rects_to_copy(const render::FramePixels& frame,
                                                             const ShownFrame& shown, bool whole);

}  // namespace vexa::host
