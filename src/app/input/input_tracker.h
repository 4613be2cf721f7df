// InputTracker: every pointer, wheel and gesture event of the window passes through it and comes
// out as PointerSamples. It remembers each pointer's last position and held buttons, so that a
// leave without a position still has one, a touch contact that goes while pressed reads as a
// cancel, wheel turns carry the mouse position, and a focus loss ends every pointer still down.
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/model/window_event.h"

namespace vexa::app {

// Codes: 0 left, 1 right, 2 middle, 3 back, 4 forward, 7 any other (extra tells which); -1 none.
struct PointerButton {
  std::int16_t code = -1;
  std::int16_t extra = 0;

  friend bool operator==(const PointerButton& a, const PointerButton& b) {
    return a.code == b.code && (a.code != 7 || a.extra == b.extra);
  }
};

// One tracked pointer: the mouse, the pen, or one touch contact (by its id).
struct PointerKey {
  PointerDevice device = PointerDevice::Mouse;
  std::uint64_t id = 0;

  friend bool operator==(const PointerKey&, const PointerKey&) = default;
};

enum class PointerAction : std::uint16_t {
  Entered = 0,
  Moved = 1,
  Pressed = 2,
  Released = 3,
  Left = 4,
  Cancelled = 5,
};

struct PointerSample {
  struct Pointer {
    std::optional<PointPx> position;
    PointerDevice device = PointerDevice::Mouse;
    std::uint64_t pointer_id = 0;
    PointerAction action = PointerAction::Moved;
    PointerButton button;  // for Pressed and Released
    bool primary = true;

    friend bool operator==(const Pointer&, const Pointer&) = default;
  };
  struct Wheel {
    std::optional<PointPx> position;  // the mouse's last position
    WindowEvent::Wheel delta;
    bool from_touch = false;

    friend bool operator==(const Wheel&, const Wheel&) = default;
  };
  using Gesture = GestureRecord;

  std::variant<Pointer, Wheel, Gesture> value;

  friend bool operator==(const PointerSample&, const PointerSample&) = default;
};

// A press or release of the left button, and a left press with a position.
[[nodiscard]] bool is_left_button(const PointerSample::Pointer& pointer);
[[nodiscard]] bool is_left_press(const PointerSample::Pointer& pointer);

class InputTracker {
 public:
  InputTracker();

  // Updates the tracker from one window event and appends what it makes of it. Positions that
  // are not finite count as none; the rest are clamped to kCoordinateLimit.
  void dispatch(const WindowEvent& event, std::vector<PointerSample>& samples);

  // The mouse's last position; none before it was seen or after it left.
  [[nodiscard]] std::optional<PointPx> mouse_position() const;
  // Touch contacts now down.
  [[nodiscard]] std::size_t touch_count() const;
  // The centroid of the touch contacts now down: where a two-finger gesture is; none without.
  [[nodiscard]] std::optional<PointPx> touch_centroid() const;
  [[nodiscard]] std::size_t bucket_room() const { return pointers_.bucket_count(); }

  // Far beyond any screen, yet exact as a float and an int.
  static constexpr double kCoordinateLimit = 1 << 24;

 private:
  struct Tracked {
    std::optional<PointPx> position;
    PointerDevice device = PointerDevice::Mouse;
    std::uint64_t pointer_id = 0;
    std::vector<PointerButton> held;  // in press order, no duplicates
    bool primary = true;
  };
  struct KeyHash {
    std::uint64_t seed = 0;
    std::size_t operator()(const PointerKey& key) const noexcept;
  };
  using Map = std::unordered_map<PointerKey, Tracked, KeyHash>;

  void pointer_event(const PointerEvent& event, std::vector<PointerSample>& samples);
  // Every pointer ends: the window lost its focus or went away.
  void end_all(std::vector<PointerSample>& samples);
  // A burst of contacts leaves no large table behind.
  void shrink_when_empty();

  Map pointers_;
};

}  // namespace vexa::app
