// FakeWindowHandle: a WindowHandle for tests. Public fields set what the window reports and
// record what the application asked of it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/model/window_event.h"
#include "app/model/window_handle.h"

namespace vexa::app {

class FakeWindowHandle : public WindowHandle {
 public:
  // What the window reports.
  PixelSize size{1280, 720};
  double scale = 1.0;
  bool maximized = true;
  bool minimized = false;
  EndSessionState end_session;
  // Makes the drawing surface; without one, create_surface fails.
  std::function<std::unique_ptr<render::RenderBackend>(const SurfaceRequest&)> surface;

  // What the application did.
  int redraw_requests = 0;
  std::string title;
  std::uint8_t cursor = 0;
  bool cursor_visible = true;
  bool ime_enabled = false;
  std::optional<ImeRequest::Area> ime_area;
  std::optional<bool> soft_keyboard;  // the last show or hide asked for
  bool captured = false;
  int move_drags = 0;
  std::vector<ResizeEdge> resize_drags;
  std::optional<PointPx> cursor_at;
  int brought_to_front = 0;
  std::vector<PointPx> system_menus;
  int frames_presented = 0;
  PixelSize last_frame_size;
  int frames_marked = 0;
  // Runs as each frame is marked presented (a test's clock moving on through a slow frame).
  std::function<void()> on_present;
  int shutdown_block_releases = 0;
  std::vector<SurfaceRequest> surface_requests;

  void request_redraw() override;
  PixelSize inner_size() override;
  double scale_factor() override;
  void set_title(std::string_view title) override;
  void set_cursor(std::uint8_t shape) override;
  void set_cursor_visible(bool visible) override;
  bool set_ime_state(const ImeRequest& request) override;
  bool is_maximized() override;
  bool is_minimized() override;
  void set_maximized(bool maximized) override;
  void set_minimized(bool minimized) override;
  void bring_to_front() override;
  void set_capture(bool capture) override;
  void begin_move_drag() override;
  void begin_resize_drag(ResizeEdge edge) override;
  std::optional<PointPx> cursor_position() override;
  void show_system_menu(double x, double y) override;
  std::expected<std::unique_ptr<render::RenderBackend>, std::string> create_surface(
      const SurfaceRequest& request) override;
  bool uses_frame_pixels() override;
  void present_frame(const render::FramePixels& frame) override;
  void mark_frame_presented() override;
  EndSessionState end_session_state() override;
  void release_shutdown_block() override;
};

}  // namespace vexa::app
