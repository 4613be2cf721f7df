// encode_mouse: mouse reports for the program in the terminal, in the tracking mode and the
// coordinate format it asked for, with motion sent once per cell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vexa::vt {

// Which mouse events the program asked for (DECSET 9, 1000, 1002, 1003).
enum class MouseTracking : std::uint8_t {
  none,
  x10,     // 9: presses only
  normal,  // 1000: presses and releases
  button,  // 1002: plus motion while a button is held
  any,     // 1003: plus all motion
};

// How mouse reports are encoded (DECSET 1005, 1006, 1015, 1016).
enum class MouseFormat : std::uint8_t {
  x10,         // default: CSI M Cb Cx Cy as bytes
  utf8,        // 1005
  sgr,         // 1006
  urxvt,       // 1015
  sgr_pixels,  // 1016
};

// Buttons by name; unlike X11's numbering, right is 2 and middle 3. 4 and 5 are the wheel up
// and down, 6 and 7 the wheel left and right, 8 to 11 further buttons (back, forward).
enum class MouseButton : std::uint8_t {
  none = 0,
  left = 1,
  right = 2,
  middle = 3,
  four = 4,
  five = 5,
  six = 6,
  seven = 7,
  eight = 8,
  nine = 9,
  ten = 10,
  eleven = 11,
};

enum class MouseAction : std::uint8_t { press = 0, release = 1, motion = 2 };

// Where the cell grid sits in the pane, in pixels.
struct MouseGeometry {
  std::uint32_t screen_width = 0;
  std::uint32_t screen_height = 0;
  std::uint32_t cell_width = 1;
  std::uint32_t cell_height = 1;
  std::uint32_t padding_top = 0;
  std::uint32_t padding_bottom = 0;
  std::uint32_t padding_right = 0;
  std::uint32_t padding_left = 0;
};

struct MouseEvent {
  MouseAction action = MouseAction::press;
  MouseButton button = MouseButton::none;
  std::uint16_t mods = 0;  // key_mods bits
  float x = 0;             // relative to the pane
  float y = 0;
  bool any_button_held = false;
};

struct MouseEncoderOptions {
  MouseTracking tracking = MouseTracking::none;
  MouseFormat format = MouseFormat::x10;
  // The alternate screen is shown and 1007 is set: with no tracking, the wheel sends
  // cursor up and down keys.
  bool alternate_scroll = false;
  bool cursor_keys_application = false;
};

class MouseEncoder {
 public:
  // The bytes to send for the event; empty when the program does not want it.
  std::string encode(const MouseEvent& event, const MouseGeometry& geometry,
                     const MouseEncoderOptions& options);

  // Forget the last reported position, so that the next motion is reported wherever it is.
  void reset() { last_.reset(); }

 private:
  struct Position {
    std::uint32_t x;
    std::uint32_t y;
    friend bool operator==(const Position&, const Position&) = default;
  };
  std::optional<Position> last_;
};

}  // namespace vexa::vt
