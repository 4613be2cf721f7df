// Redraw: what a change asks of the next frame (AppContext::redraw). A redraw mark holds until
// a frame is drawn; a frame is either requested now or left to the caller's answer to the main
// loop; the panes' content and overlay layers are rebuilt at the next frame. Values combine
// with |, each part doing what it does alone.
#pragma once

#include <cstdint>

#include "render/overlay_layer.h"

namespace vexa::app {

class Redraw {
 public:
  // Marks a redraw and requests a frame now.
  static constexpr Redraw now() { return Redraw(kMark | kFrameNow, 0); }
  // Marks a redraw without requesting a frame: the caller's answer to the main loop requests it.
  static constexpr Redraw noted() { return Redraw(kMark, 0); }
  // The same, with the panes' content redrawn too.
  static constexpr Redraw content() { return Redraw(kMark | kContent, 0); }
  // Rebuilds one overlay layer in the next frame, which is requested now (no redraw mark).
  static constexpr Redraw layer(render::OverlayLayer layer) {
    return Redraw(kFrameNow, static_cast<std::uint16_t>(1u << render::overlay_layer_index(layer)));
  }

  constexpr Redraw operator|(Redraw other) const {
    return Redraw(static_cast<std::uint8_t>(parts_ | other.parts_),
                  static_cast<std::uint16_t>(layers_ | other.layers_));
  }
  constexpr bool operator==(const Redraw&) const = default;

  constexpr bool marks() const { return (parts_ & kMark) != 0; }
  constexpr bool requests_frame() const { return (parts_ & kFrameNow) != 0; }
  constexpr bool content_too() const { return (parts_ & kContent) != 0; }
  // Bit i: overlay layer i.
  constexpr std::uint16_t layers() const { return layers_; }

 private:
  static constexpr std::uint8_t kMark = 1;
  static constexpr std::uint8_t kFrameNow = 2;
  static constexpr std::uint8_t kContent = 4;

  constexpr Redraw(std::uint8_t parts, std::uint16_t layers) : parts_(parts), layers_(layers) {}

  std::uint8_t parts_;
  std::uint16_t layers_;
};

}  // namespace vexa::app
