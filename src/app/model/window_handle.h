// WindowHandle: the operations on the main window that the application calls (redraw, size and
// scale, title, cursor, IME area, minimise and restore, capture, the window menu, frame
// presentation, the end of the desktop session). The window host implements it; every call is
// made on the UI thread.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/model/window_event.h"
#include "render/backend.h"
#include "render/backend_types.h"

namespace vexa::app {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct ImeRequest {
  struct Enable {};
  struct Disable {};
  // The caret rectangle in client pixels; the IME places its windows beside it.
  struct Area {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
  };

  // Shows or hides the on-screen keyboard where the system has one.
  struct SoftKeyboard {
    bool shown = false;
  };

  std::variant<Enable, Disable, Area, SoftKeyboard> value;
};

// The edge or corner a resize drag starts from.
enum class ResizeEdge : std::uint8_t {
  East = 0,
  North = 1,
  NorthEast = 2,
  NorthWest = 3,
  South = 4,
  SouthEast = 5,
  SouthWest = 6,
  West = 7,
};

// What the drawing surface is made for.
struct SurfaceRequest {
  std::string font_family;
  render::FontWeight font_weight = render::FontWeight::regular;
  std::uint32_t width = 0;  // the window's inner size
  std::uint32_t height = 0;
  double scale = 1.0;
  bool touch = false;
};

struct EndSessionState {
  bool pending = false;  // the desktop asked whether the session may end
  bool ending = false;   // the session is ending
};

class WindowHandle {
 public:
  virtual ~WindowHandle() = default;

  // Asks for a paint; the window host answers with WindowEvent::Paint.
  virtual void request_redraw() = 0;
  virtual PixelSize inner_size() = 0;
  virtual double scale_factor() = 0;
  virtual void set_title(std::string_view title) = 0;
  // Cursor shapes are the CSS cursor keywords in order, without auto and none; 0 is default.
  virtual void set_cursor(std::uint8_t shape) = 0;
  virtual void set_cursor_visible(bool visible) = 0;
  // False when an area is given while the IME is disabled; nothing changes then.
  virtual bool set_ime_state(const ImeRequest& request) = 0;
  virtual bool is_maximized() = 0;
  virtual bool is_minimized() = 0;
  virtual void set_maximized(bool maximized) = 0;
  // False restores the window.
  virtual void set_minimized(bool minimized) = 0;
  virtual void bring_to_front() = 0;
  virtual void set_capture(bool capture) = 0;
  // Moving and resizing from the application's own frame: the window system takes over the
  // pointer until the button is released.
  virtual void begin_move_drag() = 0;
  virtual void begin_resize_drag(ResizeEdge edge) = 0;
  // The pointer in client pixels; none when it is not known.
  virtual std::optional<PointPx> cursor_position() = 0;
  // The window menu at a point in client pixels.
  virtual void show_system_menu(double x, double y) = 0;
  // The drawing backend for the window, or why it could not be made (its text rasteriser's
  // reason, unchanged).
  virtual std::expected<std::unique_ptr<render::RenderBackend>, std::string> create_surface(
      const SurfaceRequest& request) = 0;
  // Whether the application presents frames by handing their pixels to the window.
  virtual bool uses_frame_pixels() = 0;
  // Copies the damaged rows of a rendered frame to the window.
  virtual void present_frame(const render::FramePixels& frame) = 0;
  // Called after every presented frame; from the first one on, the pre-frame background stops.
  virtual void mark_frame_presented() = 0;
  virtual EndSessionState end_session_state() = 0;
  virtual void release_shutdown_block() = 0;
};

}  // namespace vexa::app
