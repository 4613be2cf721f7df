// HostWindow: the main window on GTK 4 and the WindowHandle the application holds. It owns the
// toplevel, its drawing area and input controllers, the event pump into the driver, and the
// presented frames. UI thread only; after destroy() every operation is a quiet no-op.
#pragma once

#include "app/model/window_handle.h"
#include "host/canvas_widget.h"
#include "host/drop_target.h"
#include "host/event_pump.h"
#include "host/frame_presenter.h"
#include "host/gesture_tracker.h"
#include "host/glib_ptr.h"
#include "host/input_sink.h"
#include "host/keyboard_input.h"
#include "host/x11_presenter.h"

#include <gtk/gtk.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexa::host {

struct MainWindowOptions {
  std::optional<double> scale_override;  // --scale or VEXA_SCALE
  std::span<const uint8_t> icon_rgba;    // icon_size x icon_size pixels, R, G, B, A
  uint32_t icon_size = 0;
  std::string title;
};

class HostWindow final : public app::WindowHandle, private CanvasDelegate, private InputSink {
 public:
  // Opens the display (when not yet open) and builds the window, realized but not yet shown
  // (show() maps it, maximised); the error is the display's or GTK's text.
  static std::expected<std::shared_ptr<HostWindow>, std::string> create(
      const MainWindowOptions& options);
  ~HostWindow() override;

  EventPump& pump() { return pump_; }
  // Maps the window, maximised; once only.
  void show();
  // A paint that is due now is drawn at once rather than on the loop's next pass: what a wake
  // fed reaches the screen without another round of polling the sources. Says whether it drew.
  bool paint_if_due();
  // Whether the window has a size: GTK's first allocation, or on X11 the work area that the
  // maximised window is about to fill, predicted when the window is realized, so that the App
  // and its first shell start before the window is shown and go on while the window manager
  // maps it.
  bool sized() const { return client_size_.width != 0 && client_size_.height != 0; }
  // The background shown before the first frame (red, green, blue).
  void set_native_background(std::array<uint8_t, 3> rgb);
  // The desktop session is ending (SIGTERM and the like).
  void set_session_ending() { end_session_ = 2; }
  // Destroys the toplevel; later operations do nothing.
  void destroy();
  GtkWindow* gtk_window() const { return window_; }
  // The layer over the canvas that browser panes are placed in.
  GtkOverlay* browser_layer() const { return layer_; }
  // Keys while a widget of the browser layer has focus go to the filter instead of the
  // application; it answers whether it took the key (else the focused widget gets it).
  void set_browser_key_filter(std::function<bool(GdkEvent*)> filter) {
    browser_keys_ = std::move(filter);
  }
  // Gives keyboard focus back to the canvas.
  void focus_canvas();

  // WindowHandle
  void request_redraw() override;
  app::PixelSize inner_size() override;
  double scale_factor() override;
  void set_title(std::string_view title) override;
  void set_cursor(uint8_t shape) override;
  void set_cursor_visible(bool visible) override;
  bool set_ime_state(const app::ImeRequest& request) override;
  bool is_maximized() override;
  bool is_minimized() override;
  void set_maximized(bool maximized) override;
  void set_minimized(bool minimized) override;
  void bring_to_front() override;
  void set_capture(bool capture) override;
  void begin_move_drag() override;
  void begin_resize_drag(app::ResizeEdge edge) override;
  std::optional<app::PointPx> cursor_position() override;
  void show_system_menu(double x, double y) override;
  // The software canvas, drawing its text with the FreeType rasteriser.
  std::expected<std::unique_ptr<render::RenderBackend>, std::string> create_surface(
      const app::SurfaceRequest& request) override;
  bool uses_frame_pixels() override { return true; }
  void present_frame(const render::FramePixels& frame) override;
  void mark_frame_presented() override;
  bool frame_presented() const { return first_frame_presented_; }
  app::EndSessionState end_session_state() override;
  void release_shutdown_block() override { end_session_ = 0; }

 private:
  HostWindow() = default;
  void build(const MainWindowOptions& options);

  // CanvasDelegate
  void canvas_snapshot(GtkSnapshot* snapshot, int width, int height) override;
  void canvas_allocated(int width, int height) override;
  // InputSink
  void push_event(app::WindowEvent event) override { pump_.push_event(std::move(event)); }
  void set_modifiers(uint32_t mask) override;

  void on_realize();
  // The size a maximised window gets on X11: its monitor's work area (the window is
  // undecorated, so the canvas fills it); none elsewhere.
  app::PixelSize maximized_size() const;
  // The X11 presenter's window leaves the rectangles of the browser layer's shown widgets to
  // the toplevel, once GTK has placed them.
  void update_presenter_cutouts();
  void on_frame_update();
  // On the X11 path GTK draws nothing, and its frame clock would only hold a frame back to its
  // own pace: a paint goes out at once, no sooner than kMinPaintGapUs after the one before.
  void schedule_paint();
  void paint();
  void on_focus(bool focused);
  bool on_pointer_event(GdkEvent* event);
  void on_mouse_button(GdkEvent* event, app::PointPx at, bool pressed);
  void on_mouse_motion(app::PointPx at);
  // Takes the pointer's place from the display when no pointer event has come yet.
  void follow_resting_pointer();
  GdkDevice* pointer_device() const;
  void on_touch(GdkEvent* event, app::PointPx at);
  void on_pen(GdkEvent* event, app::PointPx at);
  // Two or more fingers pinching on a touchpad: the zoom records a pinch on the screen gives.
  void on_touchpad_pinch(GdkEvent* event);
  void on_scroll(GdkEvent* event);
  // Sends Visibility when being mapped and not minimised changed.
  void update_visibility();
  void start_system_drag(std::optional<GdkSurfaceEdge> edge);
  void apply_cursor();
  std::optional<app::PointPx> canvas_point(GdkEvent* event) const;
  // Starts an outgoing drag of remote files with the pointer that pressed last; its number.
  std::optional<std::uint64_t> start_outgoing_drag(std::unique_ptr<app::DragRequest> request);
  // A point of the window's surface in client (device) pixels.
  std::optional<app::PointPx> client_point(double surface_x, double surface_y) const;
  GdkToplevel* toplevel() const;
  bool browser_has_focus() const;
  // The canvas's top left corner in the toplevel surface, in device pixels.
  app::PointPx canvas_origin() const;
  double device_scale() const;
  void open_x11_presenter();

  GtkWindow* window_ = nullptr;
  GtkWidget* canvas_ = nullptr;
  GtkOverlay* layer_ = nullptr;
  std::function<bool(GdkEvent*)> browser_keys_;
  // The keys held down, by keycode: whether their press went to the browser layer's filter.
  std::map<guint, bool> key_presses_;
  std::optional<double> scale_override_;
  EventPump pump_;
  // On X11 the frames go straight to an X window of ours, drawn into the image it lends the
  // backend; GTK's path is kept elsewhere, and where VEXA_PRESENTER=gtk asks for it.
  std::shared_ptr<X11Presenter> x11_presenter_;
  FramePresenter presenter_;
  std::unique_ptr<KeyboardInput> keyboard_;
  std::unique_ptr<DropTarget> drop_target_;
  GestureTracker gestures_;
  std::vector<SignalHandler> signals_;
  GdkFrameClock* frame_clock_ = nullptr;
  SignalHandler frame_update_;
  SignalHandler frame_layout_;
  SignalHandler state_watch_;  // the toplevel's state, for minimising
  GdkToplevel* watched_toplevel_ = nullptr;
  bool visible_ = true;  // as last reported; the App starts from visible
  static constexpr gint64 kMinPaintGapUs = 4000;
  SourceId paint_source_;
  gint64 last_paint_us_ = 0;

  std::atomic<bool> redraw_requested_{false};
  bool first_frame_presented_ = false;
  bool shown_ = false;
  std::array<uint8_t, 3> background_{0, 0, 0};
  uint8_t cursor_shape_ = 0;
  bool cursor_visible_ = true;
  uint8_t end_session_ = 0;

  app::PixelSize client_size_;
  bool size_predicted_ = false;  // client_size_ is maximized_size() until GTK allocates
  uint32_t modifiers_ = 0;
  bool mouse_inside_ = false;
  // The pointer's place came from asking the display (follow_resting_pointer), GTK has had no
  // pointer event yet.
  bool pointer_unseen_by_gtk_ = false;
  std::optional<app::PointPx> last_mouse_;
  int pressed_buttons_ = 0;
  GObjectPtr<GdkDevice> last_pointer_device_;
  std::uint64_t drag_counter_ = 0;
  // Outgoing drags end after the window may be gone: they hold this only weakly.
  std::shared_ptr<int> drags_alive_ = std::make_shared<int>(0);
  uint32_t last_press_button_ = 1;
  uint32_t last_press_time_ = 0;
  app::PointPx last_press_surface_;
  GdkEvent* last_press_event_ = nullptr;
  GObjectPtr<GdkTexture> icon_;
};

}  // namespace vexa::host
