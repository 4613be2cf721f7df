// selection_gesture: the pointer gesture that selects text: press, drag, release and the
// autoscroll tick while dragging past the grid. Presses close together in time and space
// count up: a double click selects a word, a triple click a line, then it starts over.
// The gesture computes selections; the caller decides to show them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "vt/selection.h"
#include "vt/terminal.h"

namespace vexa::vt {

struct GestureGeometry {
  ColCount columns;
  std::uint32_t cell_width = 1;
  std::uint32_t left_padding = 0;
  std::uint32_t grid_bottom = 0;  // top padding + rows * cell height
};

class SelectionGesture {
 public:
  enum class Autoscroll : std::uint8_t { none = 0, up = 1, down = 2 };

  struct Press {
    bool by_click_count = false;  // a word or line was selected
    std::optional<SelectionRange> selection;
  };
  struct Drag {
    bool changed = false;
    std::optional<SelectionRange> selection;
    Autoscroll autoscroll = Autoscroll::none;
  };
  struct Release {
    std::optional<SelectionRange> selection;
    bool dragged = false;
  };

  // x and y are the pointer's offset in the pane; repeat_distance in pixels.
  Press press(const Terminal& terminal, TextPoint point, float x, float y, float repeat_distance,
              std::chrono::nanoseconds repeat_interval, std::chrono::nanoseconds time);
  Drag drag(const Terminal& terminal, TextPoint point, float x, float y, const GestureGeometry& g);
  // Scrolls the viewport one row towards the pointer and extends the selection there.
  Drag autoscroll_tick(Terminal& terminal, TextPoint point, float x, float y,
                       const GestureGeometry& g);
  Release release(std::optional<TextPoint> point);
  // No drag, no click count.
  void reset();

 private:
  struct LastPress {
    std::chrono::nanoseconds time;
    float x;
    float y;
  };

  std::optional<LastPress> last_press_;
  int clicks_ = 0;
  bool active_ = false;
  bool dragged_ = false;
  TextPoint anchor_{};
  float anchor_x_ = 0;
  std::optional<SelectionRange> selection_;
};

}  // namespace vexa::vt
