/*
 * Puts a GTK 4 toplevel behind the application's window interface. GTK signals and raw GDK events
 * come in through the handlers connected in build(), are turned into app::WindowEvent values in
 * device pixels relative to the canvas, and leave through push_event; the application's calls come
 * back as the public methods. A redraw runs in a circle: request_redraw sets a flag, a timed
 * source or the frame clock leads to on_frame_update, that sends Paint, and the answer arrives in
 * present_frame. Whether x11_presenter_ is set decides which of the two routes is used, so it must
 * be opened before build() realizes the canvas. destroy() cuts everything that holds a raw pointer
 * to the host before the window goes.
 */
#include "host/host_window.h"

#include "host/cursor_names.h"
#include "host/outgoing_file_drag.h"
#include "host/text/text_system.h"
#include "render_software/software_backend.h"

#include <gdk/x11/gdkx.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vexa::host {

namespace {

// In GTK's application pixels, not device pixels. build() maximises the window straight
// afterwards, so this is the size it takes when it is unmaximised.
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 640;

// G_CALLBACK casts away the function's type, so the compiler does not compare a handler's
// parameters with its signal: each lambda's list has to match the signal by hand. Only captureless
// lambdas fit, written with a leading + to become plain function pointers; the host travels in the
// user-data argument.
template <class F>
GCallback callback(F f) {
  return G_CALLBACK(f);
}

// When *known comes back false the returned LeftButton is only a filler and must not be used.
// Button 8 gives BackButton with known true; button 10 gives known false, and on_mouse_button
// drops it.
app::PointerKind kind_for_button(guint button, bool* known) {
  *known = true;
  switch (button) {
    case 1: return app::PointerKind::LeftButton;
    case 2: return app::PointerKind::MiddleButton;
    case 3: return app::PointerKind::RightButton;
    case 8: return app::PointerKind::BackButton;
    case 9: return app::PointerKind::ForwardButton;
    default: *known = false; return app::PointerKind::LeftButton;
  }
}

// An event without a device counts as a mouse event, so on_pointer_event treats it as ordinary
// mouse input and not as pen or touch.
GdkInputSource source_of(GdkEvent* event) {
  GdkDevice* device = gdk_event_get_device(event);
  return device != nullptr ? gdk_device_get_source(device) : GDK_SOURCE_MOUSE;
}

bool is_pen(GdkEvent* event) {
  const GdkInputSource source = source_of(event);
  return source == GDK_SOURCE_PEN;
}

// VEXA_PRESENTER=gtk keeps GTK's own present path, for measuring one against the other.
bool presenter_is_gtk() {
  // Only the exact value "gtk" selects GTK's path; unset or anything else leaves the X11 presenter
  // to be tried.
  const char* presenter = std::getenv("VEXA_PRESENTER");
  return presenter != nullptr && std::strcmp(presenter, "gtk") == 0;
}

// The work area of an X11 monitor (where a maximised window goes) in device pixels; none
// elsewhere.
app::PixelSize workarea_size(GdkMonitor* monitor, double scale) {
  // GDK gives the area in application pixels, so it is multiplied by the scale: 1920 by 1050 at
  // scale 2 becomes 3840 by 2100. Negative sizes are clamped first, because converting a negative
  // double to an unsigned integer is undefined. An empty size tells the callers that nothing can
  // be predicted.
  if (monitor == nullptr || !GDK_IS_X11_MONITOR(monitor)) return {};
  GdkRectangle area{};
  gdk_x11_monitor_get_workarea(monitor, &area);
  return {static_cast<uint32_t>(std::max(0, area.width) * scale),
          static_cast<uint32_t>(std::max(0, area.height) * scale)};
}

// Whether GDK will open an X11 display, where the frames go straight to an X window.
bool frames_go_to_x11() {
  // This is a forecast made before the display is open. GDK_BACKEND is an ordered list, and its
  // first entry decides: "x11,wayland" gives true, "wayland,x11" gives false. Empty or starting
  // with "*" means GDK's own choice, which is taken to be Wayland whenever WAYLAND_DISPLAY is set.
  if (presenter_is_gtk() || g_getenv("DISPLAY") == nullptr) return false;
  const char* backend = g_getenv("GDK_BACKEND");
  if (backend != nullptr && *backend != '\0' && *backend != '*') return std::strncmp(backend, "x11", 3) == 0;
  return g_getenv("WAYLAND_DISPLAY") == nullptr;
}

}  // namespace

// Opens the display, then the X11 presenter, then builds and realizes the widgets. A display that
// cannot be opened gives an error text and no window object. The returned window is not on the
// screen until show() is called.
std::expected<std::shared_ptr<HostWindow>, std::string> HostWindow::create(
    const MainWindowOptions& options) {
  // Where the frames go straight to an X window, GTK draws no more than a background: its GL
  // set-up (without a GPU a software GL, with a compiler, its threads, tens of MB and a few
  // hundred ms of the start) is left out, and its renderer is the cairo one. GDK reads the
  // flag while the display opens, GSK the renderer when the window is realized; both are gone
  // again before any program is started.
  const bool no_gl = frames_go_to_x11() && g_getenv("GDK_DEBUG") == nullptr;
  // A renderer the user chose in the environment is respected. The flag also guards each unset
  // below, so a value that was there before is never removed.
  const bool cairo = no_gl && g_getenv("GSK_RENDERER") == nullptr;
  if (no_gl) g_setenv("GDK_DEBUG", "gl-disable", TRUE);
  if (cairo) g_setenv("GSK_RENDERER", "cairo", TRUE);
  // Unlike gtk_init, this returns FALSE when no display can be opened instead of ending the
  // process, which is what makes the error return possible.
  const bool opened = gtk_init_check();
  if (no_gl) g_unsetenv("GDK_DEBUG");
  if (!opened) {
    // The early return has to clear the variable as well, or programs started later would inherit
    // it.
    if (cairo) g_unsetenv("GSK_RENDERER");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr) display = std::getenv("DISPLAY");
    return std::unexpected(std::string("GTK cannot open the display ") +
                           (display != nullptr ? display : "(none set)"));
  }
  std::shared_ptr<HostWindow> window(new HostWindow());
  // This has to come before build(): realizing the canvas at its end runs on_realize, which
  // attaches the presenter to the window's surface.
  if (!presenter_is_gtk()) window->open_x11_presenter();
  window->build(options);
  // Not earlier: the renderer is picked while build() realizes the window, and the variable must
  // still be set then.
  if (cairo) g_unsetenv("GSK_RENDERER");
  return window;
}

HostWindow::~HostWindow() { destroy(); }

// Creates the widgets, connects the handlers and only then realizes the canvas. The order matters
// because realizing already emits signals, and on_realize has to be connected to catch its own.
void HostWindow::build(const MainWindowOptions& options) {
  scale_override_ = options.scale_override;
  window_ = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window_, options.title.c_str());
  // The application draws its own frame.
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_default_size(window_, kDefaultWidth, kDefaultHeight);
  canvas_ = canvas_new(this);
  layer_ = GTK_OVERLAY(gtk_overlay_new());
  // The canvas is the overlay's main child, so every other child of layer_ lies above it.
  // browser_has_focus and update_presenter_cutouts both rest on this arrangement.
  gtk_overlay_set_child(layer_, canvas_);
  gtk_window_set_child(window_, GTK_WIDGET(layer_));
  keyboard_ = std::make_unique<KeyboardInput>(canvas_, static_cast<InputSink&>(*this));
  drop_target_ = std::make_unique<DropTarget>(canvas_, pump_);
  // The pump calls this when the application has a drag to start. The number it gets back is the
  // one a later DragEnded event carries.
  pump_.set_drag_starter([this](std::unique_ptr<app::DragRequest> request) {
    return start_outgoing_drag(std::move(request));
  });

  GtkEventController* keys = gtk_event_controller_key_new();
  // In the capture phase the window sees a key before the focused widget does, so this one
  // controller can choose between the canvas and a browser pane.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  auto on_key = +[](GtkEventControllerKey* controller, guint, guint, GdkModifierType,
                    gpointer self) -> gboolean {
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    if (event == nullptr) return FALSE;
    auto* host = static_cast<HostWindow*>(self);
    const bool to_browser = host->browser_has_focus();
    // The hardware keycode is the map's key because it is the same for press and release, while
    // the key symbol may change between them: with Shift let go first, a press of "A" ends in a
    // release of "a". An auto-repeat overwrites the entry with the focus of that moment.
    host->key_presses_[gdk_key_event_get_keycode(event)] = to_browser;
    // With no browser_keys_ handler the answer is FALSE, and GTK goes on to deliver the key to the
    // focused widget itself.
    if (to_browser) return host->browser_keys_ && host->browser_keys_(event);
    return host->keyboard_->handle_key(event);
  };
  signals_.emplace_back(keys, "key-pressed", callback(on_key), this);
  // A release goes where its press went, though the keyboard focus moved between them (a list
  // opened over a page takes it, and the page has it back once the list closes): else the one
  // that had the press would take the key's next press for an auto-repeat.
  signals_.emplace_back(keys, "key-released",
                        callback(+[](GtkEventControllerKey* controller, guint, guint, GdkModifierType,
                                     gpointer self) {
                          GdkEvent* event =
                              gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
                          auto* host = static_cast<HostWindow*>(self);
                          if (event == nullptr) return;
                          // extract() also removes the entry, so the map holds only keys whose
                          // release is still to come. A release without a recorded press, such as
                          // a key that went down in another window, is sent by the present focus.
                          const auto press =
                              host->key_presses_.extract(gdk_key_event_get_keycode(event));
                          if (press ? press.mapped() : host->browser_has_focus()) {
                            if (host->browser_keys_) host->browser_keys_(event);
                            return;
                          }
                          host->keyboard_->handle_key(event);
                        }),
                        this);
  gtk_widget_add_controller(GTK_WIDGET(window_), keys);

  // The legacy controller passes raw GDK events of many kinds, and on_pointer_event sorts them. It
  // sits on the canvas and not on the window, so events for a widget lying above the canvas do not
  // come through here.
  GtkEventController* pointer = gtk_event_controller_legacy_new();
  signals_.emplace_back(pointer, "event",
                        callback(+[](GtkEventControllerLegacy*, GdkEvent* event, gpointer self) -> gboolean {
                          return static_cast<HostWindow*>(self)->on_pointer_event(event);
                        }),
                        this);
  gtk_widget_add_controller(canvas_, pointer);

  signals_.emplace_back(window_, "close-request",
                        callback(+[](GtkWindow*, gpointer self) -> gboolean {
                          static_cast<HostWindow*>(self)->push_event(app::WindowEvent::CloseRequested{});
                          return TRUE;  // the window stays until the application lets it go
                        }),
                        this);
  signals_.emplace_back(window_, "notify::is-active",
                        callback(+[](GObject* w, GParamSpec*, gpointer self) {
                          static_cast<HostWindow*>(self)->on_focus(gtk_window_is_active(GTK_WINDOW(w)));
                        }),
                        this);
  // Shown means mapped and not minimised; the App paces output by it.
  signals_.emplace_back(window_, "map", callback(+[](GtkWidget*, gpointer self) {
                          static_cast<HostWindow*>(self)->update_visibility();
                        }),
                        this);
  signals_.emplace_back(window_, "unmap", callback(+[](GtkWidget*, gpointer self) {
                          static_cast<HostWindow*>(self)->update_visibility();
                        }),
                        this);
  signals_.emplace_back(window_, "destroy", callback(+[](GtkWidget*, gpointer self) {
                          static_cast<HostWindow*>(self)->push_event(app::WindowEvent::Destroyed{});
                        }),
                        this);
  // Fires inside build(), during the gtk_widget_realize at its end.
  signals_.emplace_back(canvas_, "realize", callback(+[](GtkWidget*, gpointer self) {
                          static_cast<HostWindow*>(self)->on_realize();
                        }),
                        this);
  // The event carries no number. scale_factor() answers the new scale, unless an override is set,
  // in which case its answer stays the same.
  signals_.emplace_back(canvas_, "notify::scale-factor",
                        callback(+[](GObject*, GParamSpec*, gpointer self) {
                          static_cast<HostWindow*>(self)->push_event(app::WindowEvent::ScaleChanged{});
                        }),
                        this);

  // The pixels are RGBA with four bytes each, so a 32 by 32 icon needs 4096 bytes. A shorter
  // buffer means no icon, since the texture would read past its end. The size_t factor comes first
  // so that the product is not computed in a narrower type. g_bytes_new copies the pixels, so the
  // options need not outlive this call.
  if (options.icon_size > 0 && options.icon_rgba.size() >= size_t{options.icon_size} * options.icon_size * 4) {
    GBytesPtr bytes(g_bytes_new(options.icon_rgba.data(), size_t{options.icon_size} * options.icon_size * 4));
    icon_ = GObjectPtr<GdkTexture>::adopt(gdk_memory_texture_new(
        static_cast<int>(options.icon_size), static_cast<int>(options.icon_size),
        GDK_MEMORY_R8G8B8A8, bytes.get(), size_t{options.icon_size} * 4));
    // GtkWindow sets its themed icon list when it maps; ours goes on top of it afterwards.
    signals_.emplace_back(window_, "map", callback(+[](GtkWidget*, gpointer self) {
                            auto* host = static_cast<HostWindow*>(self);
                            if (GdkToplevel* top = host->toplevel()) {
                              GList list{host->icon_.get(), nullptr, nullptr};
                              gdk_toplevel_set_icon_list(top, &list);
                            }
                          }),
                          this, G_CONNECT_AFTER);
  }

  gtk_window_maximize(window_);
  gtk_widget_realize(canvas_);  // and the window: predicts the size it is about to have
  // Asked after the realize above, because on_realize stores the predicted client_size_ there. The
  // first usable allocation clears the flag in canvas_allocated.
  size_predicted_ = sized();
}

void HostWindow::show() {
  // Only the first call presents the window. The null test comes first, so a call after destroy()
  // does not touch the shown_ flag.
  if (window_ == nullptr || std::exchange(shown_, true)) return;
  gtk_window_present(window_);
}

// Can run twice, once by an explicit call and once from the destructor; the second call finds
// window_ null and returns. Frame clock handlers, the state watch and the paint source go first,
// since each of them would call back into this object through a raw pointer.
void HostWindow::destroy() {
  if (window_ == nullptr) return;
  if (keyboard_) keyboard_->release();
  frame_update_.disconnect();
  frame_layout_.disconnect();
  state_watch_.disconnect();
  watched_toplevel_ = nullptr;
  frame_clock_ = nullptr;
  paint_source_.remove();
  x11_presenter_.reset();  // its window goes before the toplevel's
  drop_target_.reset();
  canvas_detach(canvas_);
  // The members are cleared before GTK destroys the window, because the signal handlers are still
  // connected and run during it. update_visibility, for one, then sees a null window_ and returns
  // instead of asking a half-destroyed widget.
  GtkWindow* window = std::exchange(window_, nullptr);
  canvas_ = nullptr;
  layer_ = nullptr;
  browser_keys_ = nullptr;
  // Destruction events find no driver (the pump is detached first) and are dropped.
  gtk_window_destroy(window);
  signals_.clear();
  // Gives back the reference on_mouse_button took on the last press.
  if (last_press_event_ != nullptr) gdk_event_unref(std::exchange(last_press_event_, nullptr));
  last_pointer_device_.reset();
}

// True when the focus is on some widget inside the overlay other than the canvas. With no focus
// widget at all the answer is false, so keys then go to the application.
bool HostWindow::browser_has_focus() const {
  if (window_ == nullptr) return false;
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
  return focus != nullptr && focus != canvas_ && gtk_widget_is_ancestor(focus, GTK_WIDGET(layer_));
}

void HostWindow::focus_canvas() {
  if (canvas_ != nullptr) gtk_widget_grab_focus(canvas_);
}

// Null before the window is realized and after destroy(). Callers have to allow for both.
GdkToplevel* HostWindow::toplevel() const {
  if (window_ == nullptr) return nullptr;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  return surface != nullptr ? GDK_TOPLEVEL(surface) : nullptr;
}

// GTK's own scale for the canvas, 1.0 when there is none. All conversions between GTK's units and
// device pixels use this one and never the override, because the widgets really are laid out at
// this scale.
double HostWindow::device_scale() const {
  return canvas_ != nullptr ? gtk_widget_get_scale_factor(canvas_) : 1.0;
}

// Before the window is built: the first frame's image is made for the maximised size on the
// first monitor, where the window is about to be placed, while GTK builds and maps the window.
void HostWindow::open_x11_presenter() {
  GdkDisplay* display = gdk_display_get_default();
  x11_presenter_ = X11Presenter::open(display);
  // From here on an empty x11_presenter_ means that frames go through presenter_ and the frame
  // clock.
  if (!x11_presenter_) return;
  // g_list_model_get_item returns a new reference, so it is adopted rather than retained. It
  // returns null when the display lists no monitor.
  GObjectPtr<GdkMonitor> monitor = GObjectPtr<GdkMonitor>::adopt(
      static_cast<GdkMonitor*>(g_list_model_get_item(gdk_display_get_monitors(display), 0)));
  if (!monitor) return;
  const app::PixelSize size = workarea_size(monitor.get(), gdk_monitor_get_scale_factor(monitor.get()));
  x11_presenter_->prepare(size.width, size.height);
}

// Runs once the canvas has a surface: attaches the presenter, predicts the maximised size and
// hooks into the frame clock, none of which can be had earlier.
void HostWindow::on_realize() {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  // A failed attach drops the presenter, and request_redraw, present_frame and the layout hook
  // below then take the GTK route.
  if (x11_presenter_ && !x11_presenter_->attach(surface)) x11_presenter_.reset();
  // The size the maximised window is about to get, now that its monitor is known; the first
  // frame's image is made again only where it was predicted for another size.
  client_size_ = maximized_size();
  if (x11_presenter_) x11_presenter_->prepare(client_size_.width, client_size_.height);
  frame_clock_ = gtk_widget_get_frame_clock(canvas_);
  if (frame_clock_ == nullptr) return;
  frame_update_ = SignalHandler(frame_clock_, "update", callback(+[](GdkFrameClock*, gpointer self) {
                                  static_cast<HostWindow*>(self)->on_frame_update();
                                }),
                                this);
  if (x11_presenter_) {
    // After GTK's own layout handler, so the allocations read are this frame's.
    frame_layout_ = SignalHandler(frame_clock_, "layout", callback(+[](GdkFrameClock*, gpointer self) {
                                    static_cast<HostWindow*>(self)->update_presenter_cutouts();
                                  }),
                                  this, G_CONNECT_AFTER);
  }
  // A redraw asked for before there was a frame clock may only have set the flag, with nothing to
  // act on it. Asking again here gets that frame painted.
  if (redraw_requested_) request_redraw();
}

// Collects the places where widgets lie above the canvas, in device pixels relative to it, and
// hands them to the presenter. It runs after each layout, and an empty list is sent too, so the
// rectangle of a widget that has gone does not linger.
void HostWindow::update_presenter_cutouts() {
  if (!x11_presenter_ || layer_ == nullptr || canvas_ == nullptr) return;
  const double scale = device_scale();
  std::vector<render::DamageRect> rects;
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(layer_)); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    // A transparent widget (a suppressed pane) leaves the frame in view.
    if (child == canvas_ || !gtk_widget_get_mapped(child) || gtk_widget_get_opacity(child) <= 0.0) continue;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(child, canvas_, &bounds)) continue;
    // The edges are rounded outwards so that no partly covered pixel is left out. At scale 1, an
    // origin of 10.4 and a width of 20.2 give left 10 and right 31, hence a width of 21.
    const double left = std::max(0.0, std::floor(bounds.origin.x * scale));
    const double top = std::max(0.0, std::floor(bounds.origin.y * scale));
    const double right = std::ceil((bounds.origin.x + bounds.size.width) * scale);
    const double bottom = std::ceil((bounds.origin.y + bounds.size.height) * scale);
    // A widget wholly to the left of the canvas, with origin -50 and width 30, has left clamped to
    // 0 and right at -20. It must be skipped here, before the unsigned conversions.
    if (right <= left || bottom <= top) continue;
    rects.push_back({static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                     static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top)});
  }
  x11_presenter_->set_cutouts(std::move(rects));
}

// Called for map, unmap and every change of the toplevel's state, and sends Visibility only when
// the combined answer differs from the last one. Several signals for one change therefore make one
// event.
void HostWindow::update_visibility() {
  if (window_ == nullptr) return;
  GdkToplevel* top = toplevel();
  // The surface exists only once the window is realized, so its state is watched from the first
  // call that finds it. A new surface replaces the old watch.
  if (top != nullptr && top != watched_toplevel_) {
    watched_toplevel_ = top;
    state_watch_ = SignalHandler(top, "notify::state", callback(+[](GObject*, GParamSpec*, gpointer self) {
                                   static_cast<HostWindow*>(self)->update_visibility();
                                 }),
                                 this);
  }
  const bool minimized =
      top != nullptr && (gdk_toplevel_get_state(top) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
  const bool visible = gtk_widget_get_mapped(GTK_WIDGET(window_)) && !minimized;
  if (visible == visible_) return;
  visible_ = visible;
  push_event(app::WindowEvent::Visibility{visible});
}

void HostWindow::on_frame_update() {
  // The flag is cleared before the event goes out. Any number of requests since the last frame
  // give one Paint, while a request made during the Paint sets the flag anew and is seen below.
  // Clearing it afterwards would lose that request.
  if (!redraw_requested_.exchange(false)) return;
  push_event(app::WindowEvent::Paint{});
  // A redraw asked for while the paint was handled gets the next frame.
  if (redraw_requested_) request_redraw();
}

// Keeps at most one paint pending, placed so that two paints start at least kMinPaintGapUs apart.
// A request that comes after the gap has passed runs as an idle source at once.
void HostWindow::schedule_paint() {
  if (paint_source_) return;
  const auto run = +[](gpointer data) -> gboolean {
    auto* self = static_cast<HostWindow*>(data);
    // GLib removes the source when the callback returns G_SOURCE_REMOVE, so the id is forgotten
    // and not removed. This has to happen before paint(): a redraw requested during it calls
    // schedule_paint, which would return early if paint_source_ still looked pending.
    self->paint_source_.forget();
    self->paint();
    return G_SOURCE_REMOVE;
  };
  const gint64 wait_us = last_paint_us_ + kMinPaintGapUs - g_get_monotonic_time();
  // The wait is rounded up to whole milliseconds: 4200 microseconds become 5 ms. Rounding down to
  // 4 ms would let the paint start inside the gap.
  paint_source_ = SourceId(wait_us <= 0 ? g_idle_add_full(G_PRIORITY_HIGH_IDLE, run, this, nullptr)
                                        : g_timeout_add_full(G_PRIORITY_HIGH_IDLE,
                                                             static_cast<guint>((wait_us + 999) / 1000),
                                                             run, this, nullptr));
}

// Paints a pending frame now instead of waiting for the main loop to reach its source. When it
// returns false because the gap is still running, the source stays in place and paints later.
bool HostWindow::paint_if_due() {
  // A driver that asked to quit draws no more frames.
  if (!paint_source_ || pump_.quit_requested() ||
      g_get_monotonic_time() < last_paint_us_ + kMinPaintGapUs) {
    return false;
  }
  // Removed before painting so that the same request is not painted twice and a redraw asked for
  // during paint() can schedule its own source.
  paint_source_.remove();
  paint();
  return true;
}

void HostWindow::paint() {
  // Taken before the work, so the gap runs from start to start and the time spent painting counts
  // towards it.
  last_paint_us_ = g_get_monotonic_time();
  on_frame_update();
}

// The background is laid down first and the frame over it. With the X11 presenter in use,
// present_frame hands presenter_ nothing, so the background is what GTK contributes here.
void HostWindow::canvas_snapshot(GtkSnapshot* snapshot, int width, int height) {
  const GdkRGBA background{background_[0] / 255.0f, background_[1] / 255.0f,
                           background_[2] / 255.0f, 1.0f};
  const graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width),
                                                 static_cast<float>(height));
  gtk_snapshot_append_color(snapshot, &background, &all);
  presenter_.append_to(snapshot, device_scale());
}

// With a prediction of 1920 by 1050, a first allocation of the same size still sends Resized, and
// a second one of that size sends nothing. An allocation that is empty in either direction is
// ignored and leaves the prediction standing.
void HostWindow::canvas_allocated(int width, int height) {
  const double scale = device_scale();
  const app::PixelSize size{static_cast<uint32_t>(std::max(0, width) * scale),
                            static_cast<uint32_t>(std::max(0, height) * scale)};
  // The first allocation is reported even when the prediction was right: it is the App's
  // sign that the window manager has placed the window.
  if (size.width == 0 || size.height == 0 || (size == client_size_ && !size_predicted_)) return;
  size_predicted_ = false;
  client_size_ = size;
  push_event(app::WindowEvent::Resized{size.width, size.height});
}

// Empty without a surface and on displays other than X11, where the size is simply learned from
// the first allocation.
app::PixelSize HostWindow::maximized_size() const {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  if (surface == nullptr) return {};
  return workarea_size(gdk_display_get_monitor_at_surface(gdk_surface_get_display(surface), surface),
                       device_scale());
}

// Reports only changes. The mouse and scroll handlers call it before they send their own event, so
// the application already knows the modifiers when a click or a wheel step arrives.
void HostWindow::set_modifiers(uint32_t mask) {
  if (mask == modifiers_) return;
  modifiers_ = mask;
  push_event(app::WindowEvent::ModifiersChanged{mask});
}

void HostWindow::on_focus(bool focused) {
  if (focused) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* keyboard = seat != nullptr ? gdk_seat_get_keyboard(seat) : nullptr;
    // Modifiers pressed or let go while another window had the focus were not seen here, so the
    // state is read from the keyboard itself and reported before Focused.
    set_modifiers(keyboard != nullptr ? modifier_mask(gdk_device_get_modifier_state(keyboard)) : 0);
    keyboard_->focus_changed(true);
    push_event(app::WindowEvent::Focused{true});
    return;
  }
  // Touches still down are ended first, and the modifiers are set to none, because their releases
  // may go to another window. Focused{false} comes last, after everything it cuts short.
  for (const app::GestureRecord& record : gestures_.clear_contacts()) push_event(record);
  set_modifiers(0);
  keyboard_->focus_changed(false);
  push_event(app::WindowEvent::Focused{false});
}

std::optional<app::PointPx> HostWindow::canvas_point(GdkEvent* event) const {
  double x = 0, y = 0;
  if (!gdk_event_get_position(event, &x, &y)) return std::nullopt;
  return client_point(x, y);
}

// Goes from surface to window coordinates by taking off the surface transform, then to the canvas,
// then to device pixels. A surface point (30, 40) with a transform of (10, 10), the canvas at the
// window's corner and scale 2 gives (40, 60).
std::optional<app::PointPx> HostWindow::client_point(double surface_x, double surface_y) const {
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window_), &sx, &sy);
  graphene_point_t in = GRAPHENE_POINT_INIT(static_cast<float>(surface_x - sx),
                                            static_cast<float>(surface_y - sy));
  graphene_point_t out;
  if (!gtk_widget_compute_point(GTK_WIDGET(window_), canvas_, &in, &out)) return std::nullopt;
  const double scale = device_scale();
  return app::PointPx{out.x * scale, out.y * scale};
}

// Sorts raw events by device and kind. Returning true stops the event here; false lets GTK carry
// on with it.
bool HostWindow::on_pointer_event(GdkEvent* event) {
  const GdkEventType type = gdk_event_get_event_type(event);
  if (std::exchange(pointer_unseen_by_gtk_, false)) {
    // GTK follows the pointer from here on and sets the cursor of what lies under it.
    if (GdkToplevel* top = toplevel()) gdk_surface_set_cursor(GDK_SURFACE(top), nullptr);
  }
  switch (type) {
    case GDK_MOTION_NOTIFY:
    case GDK_ENTER_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
      if (gdk_event_get_pointer_emulated(event) || source_of(event) == GDK_SOURCE_TOUCHSCREEN) {
        return true;  // touch input arrives as touch events
      }
      auto at = canvas_point(event);
      if (!at) return false;
      // Pens are taken out before the mouse code, so they change neither mouse_inside_ nor the
      // reported modifiers.
      if (is_pen(event)) {
        on_pen(event, *at);
        return true;
      }
      set_modifiers(modifier_mask(gdk_event_get_modifier_state(event)));
      if (type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE) {
        on_mouse_button(event, *at, type == GDK_BUTTON_PRESS);
      } else {
        on_mouse_motion(*at);
      }
      return true;
    }
    case GDK_LEAVE_NOTIFY: {
      // Crossings caused by a grab starting or ending do not mean that the pointer moved out, so
      // they must not produce LeftWindow.
      const GdkCrossingMode mode = gdk_crossing_event_get_mode(event);
      if (mode == GDK_CROSSING_GRAB || mode == GDK_CROSSING_UNGRAB) return false;
      if (!mouse_inside_) return true;
      mouse_inside_ = false;
      // Forgetting the position makes the next entry report Moved as well as Entered, even when
      // the pointer comes back to the very same place.
      last_mouse_.reset();
      push_event(app::PointerEvent{std::nullopt, {}, app::PointerKind::LeftWindow, false, true});
      return true;
    }
    case GDK_SCROLL:
      on_scroll(event);
      return true;
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL: {
      auto at = canvas_point(event);
      if (at) on_touch(event, *at);
      return true;
    }
    case GDK_TOUCHPAD_PINCH:
      on_touchpad_pinch(event);
      return true;
    default:
      return false;
  }
}

// The first motion at (100, 120) sends Entered and Moved, a second at the same point sends
// nothing, and one at (130, 140) sends Moved. GDK's enter events come through here too, so an
// enter followed by a motion at the same point gives one pair.
void HostWindow::on_mouse_motion(app::PointPx at) {
  if (!mouse_inside_) {
    mouse_inside_ = true;
    push_event(app::PointerEvent{at, {}, app::PointerKind::Entered, false, true});
  }
  const std::optional<app::PointPx> before = std::exchange(last_mouse_, at);
  if (before == at) return;
  push_event(app::PointerEvent{at, {}, app::PointerKind::Moved, false, true});
}

void HostWindow::on_mouse_button(GdkEvent* event, app::PointPx at, bool pressed) {
  bool known = false;
  const guint button = gdk_button_event_get_button(event);
  const app::PointerKind kind = kind_for_button(button, &known);
  if (!known) return;
  // Only a press updates the remembered device, button, time and position; start_system_drag reads
  // them later, when the event itself is long over.
  if (pressed) {
    // A press on the canvas takes keyboard focus back from a browser pane.
    if (browser_has_focus()) focus_canvas();
    ++pressed_buttons_;
    // What a later move or resize drag and the window menu start from.
    last_pointer_device_ = GObjectPtr<GdkDevice>::retain(gdk_event_get_device(event));
    last_press_button_ = button;
    last_press_time_ = gdk_event_get_time(event);
    double x = 0, y = 0;
    gdk_event_get_position(event, &x, &y);
    last_press_surface_ = {x, y};
    // One press is kept alive by its own reference, for show_system_menu. The reference to the one
    // before is given back first.
    if (last_press_event_ != nullptr) gdk_event_unref(last_press_event_);
    last_press_event_ = gdk_event_ref(event);
  } else if (pressed_buttons_ > 0) {
    // The count is set to zero when a drag takes the pointer, so a release that still arrives
    // afterwards must not take it below zero.
    --pressed_buttons_;
  }
  push_event(app::PointerEvent{at, {}, kind, !pressed, true});
}

// Returns the drag's number, or nothing when the request is of another type, the window is gone or
// the drag did not begin. The counter moves only on success: with it at 4, a failed start leaves 4
// and the next good one is number 5.
std::optional<std::uint64_t> HostWindow::start_outgoing_drag(std::unique_ptr<app::DragRequest> request) {
  auto* drag = dynamic_cast<OutgoingFileDrag*>(request.get());
  if (drag == nullptr || window_ == nullptr) return std::nullopt;
  const std::uint64_t number = drag_counter_ + 1;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  // The callback can come after this object has gone. It holds the host as a raw pointer, so it
  // first checks through the weak pointer that drags_alive_ still exists.
  const bool started = drag->begin(surface, last_pointer_device_.get(), [this, alive = std::weak_ptr<int>(drags_alive_),
                                                                          number](bool dropped) {
    if (alive.expired()) return;
    // The drag took the button's release: the application gets one where the pointer is.
    pressed_buttons_ = 0;
    push_event(app::PointerEvent{cursor_position(), {}, app::PointerKind::LeftButton, true, true});
    if (!dropped) push_event(app::WindowEvent::DragEnded{number});
  });
  if (!started) return std::nullopt;
  drag_counter_ = number;
  return number;
}

// Sends wheel movement either as steps, from a wheel, or as pixels, from a touchpad. Upwards and
// leftwards are positive in both: GDK_SCROLL_UP gives (0, 1), and a smooth wheel delta of (0, -1)
// gives the same.
void HostWindow::on_scroll(GdkEvent* event) {
  if (gdk_event_get_pointer_emulated(event)) return;
  set_modifiers(modifier_mask(gdk_event_get_modifier_state(event)));
  float dx = 0, dy = 0;
  switch (gdk_scroll_event_get_direction(event)) {
    case GDK_SCROLL_UP: dy = 1; break;
    case GDK_SCROLL_DOWN: dy = -1; break;
    case GDK_SCROLL_LEFT: dx = 1; break;
    case GDK_SCROLL_RIGHT: dx = -1; break;
    case GDK_SCROLL_SMOOTH: {
      double sx = 0, sy = 0;
      gdk_scroll_event_get_deltas(event, &sx, &sy);
      // GDK's deltas grow downwards and rightwards; ours grow away from the user and left.
      dx = static_cast<float>(-sx);
      dy = static_cast<float>(-sy);
      // This branch returns before the zero test below on purpose: the event that stops a touchpad
      // scroll may have no distance, but its Ended phase has to arrive. A delta of 12 downwards at
      // scale 2 is sent as -24 pixels.
      if (gdk_scroll_event_get_unit(event) == GDK_SCROLL_UNIT_SURFACE) {
        // A touchpad's distance, in surface pixels: the app counts client pixels.
        const double scale = device_scale();
        const auto phase = static_cast<std::uint8_t>(gdk_scroll_event_is_stop(event)
                                                         ? app::GesturePhase::Ended
                                                         : app::GesturePhase::Changed);
        push_event(app::WindowEvent::Wheel{app::WheelUnit::Pixels, static_cast<float>(dx * scale),
                                           static_cast<float>(dy * scale), phase});
        return;
      }
      if (dx == 0 && dy == 0) return;
      break;
    }
  }
  push_event(app::WindowEvent::Wheel{app::WheelUnit::Steps, dx, dy});
}

void HostWindow::on_touch(GdkEvent* event, app::PointPx at) {
  // GDK keeps the same sequence pointer for a touch from its begin to its end, so its address
  // serves as the contact's id. It is only compared, never followed.
  const auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(gdk_event_get_event_sequence(event)));
  const app::PointerSource source{app::PointerDevice::Touch, id};
  const bool primary = gdk_touch_event_get_emulating_pointer(event);
  auto pointer = [&](app::PointerKind kind, bool released) {
    push_event(app::PointerEvent{at, source, kind, released, primary});
  };
  auto records = [&](const GestureTracker::Records& list) {
    for (const app::GestureRecord& r : list) push_event(r);
  };
  switch (gdk_event_get_event_type(event)) {
    // A finger has no hover, so each contact gets its own Entered before the press and LeftWindow
    // after the release. The gesture tracker hears of a contact before its pointer events and of
    // its end after them, so the two sequences nest.
    case GDK_TOUCH_BEGIN:
      records(gestures_.contact_down(id, at));
      pointer(app::PointerKind::Entered, false);
      pointer(app::PointerKind::LeftButton, false);
      break;
    case GDK_TOUCH_UPDATE:
      pointer(app::PointerKind::Moved, false);
      records(gestures_.contact_moved(id, at));
      break;
    case GDK_TOUCH_END:
    // A cancelled touch gets the same release as a finished one, so no button stays held. Only the
    // gesture tracker is told the difference.
    case GDK_TOUCH_CANCEL: {
      const bool cancelled = gdk_event_get_event_type(event) == GDK_TOUCH_CANCEL;
      pointer(app::PointerKind::LeftButton, true);
      pointer(app::PointerKind::LeftWindow, false);
      records(gestures_.contact_up(id, cancelled));
      break;
    }
    default:
      break;
  }
}

void HostWindow::on_touchpad_pinch(GdkEvent* event) {
  app::GesturePhase phase = app::GesturePhase::Changed;
  switch (gdk_touchpad_event_get_gesture_phase(event)) {
    case GDK_TOUCHPAD_GESTURE_PHASE_BEGIN:
      phase = app::GesturePhase::Began;
      break;
    case GDK_TOUCHPAD_GESTURE_PHASE_UPDATE:
      phase = app::GesturePhase::Changed;
      break;
    case GDK_TOUCHPAD_GESTURE_PHASE_END:
      phase = app::GesturePhase::Ended;
      break;
    case GDK_TOUCHPAD_GESTURE_PHASE_CANCEL:
      phase = app::GesturePhase::Cancelled;
      break;
  }
  // The pinch zooms the pane under the pointer, where the pointer's moves left it.
  for (const app::GestureRecord& r :
       gestures_.touchpad_pinch(phase, gdk_touchpad_event_get_pinch_scale(event))) {
    push_event(r);
  }
}

// The tool's serial number tells pens apart, with 0 for a tool that is not known. The tip is
// button 1, and other buttons are ignored. Entered and LeftWindow go with tip down and tip up, so
// a hovering pen sends Moved outside such a pair.
void HostWindow::on_pen(GdkEvent* event, app::PointPx at) {
  GdkDeviceTool* tool = gdk_event_get_device_tool(event);
  const app::PointerSource source{app::PointerDevice::Pen, tool != nullptr ? gdk_device_tool_get_serial(tool) : 0};
  auto pointer = [&](app::PointerKind kind, bool released) {
    push_event(app::PointerEvent{at, source, kind, released, true});
  };
  switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
      if (gdk_button_event_get_button(event) != 1) return;
      pointer(app::PointerKind::Entered, false);
      pointer(app::PointerKind::LeftButton, false);
      break;
    case GDK_BUTTON_RELEASE:
      if (gdk_button_event_get_button(event) != 1) return;
      pointer(app::PointerKind::LeftButton, true);
      pointer(app::PointerKind::LeftWindow, false);
      break;
    case GDK_MOTION_NOTIFY:
      pointer(app::PointerKind::Moved, false);
      break;
    default:
      break;
  }
}

void HostWindow::request_redraw() {
  // The flag is set before anything is scheduled, because the handlers paint only when they find
  // it set. With neither a presenter nor a frame clock yet, the flag alone remains and on_realize
  // picks it up.
  redraw_requested_ = true;
  if (x11_presenter_) {
    schedule_paint();
  } else if (frame_clock_ != nullptr) {
    gdk_frame_clock_request_phase(frame_clock_, GDK_FRAME_CLOCK_PHASE_UPDATE);
  }
}

// An empty size means there is nothing to draw on, either because the window is minimised or
// because it is gone.
app::PixelSize HostWindow::inner_size() {
  if (canvas_ == nullptr || is_minimized()) return {};
  const int width = gtk_widget_get_width(canvas_);
  const int height = gtk_widget_get_height(canvas_);
  if (width <= 0 || height <= 0) return client_size_;  // not laid out yet: the predicted size
  const double scale = device_scale();
  return {static_cast<uint32_t>(width * scale), static_cast<uint32_t>(height * scale)};
}

// The override changes only the scale the application is told. With an override of 1.5 on a
// display of scale 2, inner_size() and pointer positions still count device pixels at scale 2.
double HostWindow::scale_factor() { return scale_override_.value_or(device_scale()); }

void HostWindow::set_title(std::string_view title) {
  // A string_view need not end in a zero byte, so it is copied into a string for GTK.
  if (window_ != nullptr) gtk_window_set_title(window_, std::string(title).c_str());
}

void HostWindow::set_cursor(uint8_t shape) {
  cursor_shape_ = shape;
  apply_cursor();
}

void HostWindow::set_cursor_visible(bool visible) {
  cursor_visible_ = visible;
  apply_cursor();
}

// Combines the two stored settings, so the shape set while the cursor was hidden appears when it
// is shown again. "none" is the cursor name for no cursor at all.
void HostWindow::apply_cursor() {
  if (canvas_ == nullptr) return;
  const char* name = cursor_visible_ ? cursor_name_for_shape(cursor_shape_) : "none";
  gtk_widget_set_cursor_from_name(canvas_, name);
  // GTK shows a widget's cursor only where it has seen the pointer come in; until then the
  // surface takes it directly.
  GdkToplevel* top = toplevel();
  if (pointer_unseen_by_gtk_ && top != nullptr) {
    GObjectPtr<GdkCursor> cursor = GObjectPtr<GdkCursor>::adopt(gdk_cursor_new_from_name(name, nullptr));
    gdk_surface_set_cursor(GDK_SURFACE(top), cursor.get());
  }
}

// True means the request was carried out. An area is refused while the input method is off,
// whereas the other requests are accepted whenever there is a keyboard.
bool HostWindow::set_ime_state(const app::ImeRequest& request) {
  if (keyboard_ == nullptr) return false;
  if (std::holds_alternative<app::ImeRequest::Enable>(request.value)) {
    keyboard_->set_ime_allowed(true);
    return true;
  }
  if (std::holds_alternative<app::ImeRequest::Disable>(request.value)) {
    keyboard_->set_ime_allowed(false);
    return true;
  }
  if (const auto* soft = std::get_if<app::ImeRequest::SoftKeyboard>(&request.value)) {
    keyboard_->set_soft_keyboard(soft->shown);
    return true;
  }
  if (!keyboard_->ime_allowed()) return false;
  const auto& area = std::get<app::ImeRequest::Area>(request.value);
  // The application gives the area in device pixels and GTK wants widget units, so it is divided:
  // x of 200 at scale 2 becomes 100. Fractions are cut off.
  const double scale = device_scale();
  const GdkRectangle rect{static_cast<int>(area.x / scale), static_cast<int>(area.y / scale),
                          static_cast<int>(area.width / scale), static_cast<int>(area.height / scale)};
  keyboard_->set_ime_area(rect);
  return true;
}

bool HostWindow::is_maximized() { return window_ != nullptr && gtk_window_is_maximized(window_); }

bool HostWindow::is_minimized() {
  GdkToplevel* top = toplevel();
  return top != nullptr && (gdk_toplevel_get_state(top) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

void HostWindow::set_maximized(bool maximized) {
  if (window_ == nullptr) return;
  if (maximized) {
    gtk_window_maximize(window_);
  } else {
    gtk_window_unmaximize(window_);
  }
}

void HostWindow::set_minimized(bool minimized) {
  if (window_ == nullptr) return;
  if (minimized) {
    gtk_window_minimize(window_);
  } else {
    gtk_window_unminimize(window_);
    gtk_window_present(window_);
  }
}

// Does nothing for a minimised or hidden window, so a call never brings one back, and nothing for
// a window that is already active.
void HostWindow::bring_to_front() {
  if (window_ == nullptr || is_minimized() || !gtk_widget_get_visible(GTK_WIDGET(window_)) ||
      gtk_window_is_active(window_)) {
    return;
  }
  gtk_window_present(window_);
}

// GTK holds an implicit grab while a button is down, which is all the capture the application
// asks for; there is no explicit pointer grab for a toplevel.
void HostWindow::set_capture(bool) {}

// Hands a move, or a resize when an edge is given, to the window manager. It needs the details of
// a mouse press that on_mouse_button stored; without one it returns without effect.
void HostWindow::start_system_drag(std::optional<GdkSurfaceEdge> edge) {
  GdkToplevel* top = toplevel();
  if (top == nullptr || !last_pointer_device_) return;
  if (edge) {
    gdk_toplevel_begin_resize(top, *edge, last_pointer_device_.get(), static_cast<int>(last_press_button_),
                              last_press_surface_.x, last_press_surface_.y, last_press_time_);
  } else {
    gdk_toplevel_begin_move(top, last_pointer_device_.get(), static_cast<int>(last_press_button_),
                            last_press_surface_.x, last_press_surface_.y, last_press_time_);
  }
  // The window manager owns the pointer now and its button release never reaches us.
  pressed_buttons_ = 0;
  // Sends the release that will not come, so the application does not go on treating the button as
  // held.
  if (auto at = cursor_position()) {
    push_event(app::PointerEvent{at, {}, app::PointerKind::LeftButton, true, true});
  }
}

void HostWindow::begin_move_drag() { start_system_drag(std::nullopt); }

void HostWindow::begin_resize_drag(app::ResizeEdge edge) {
  // Indexed by the numeric value of app::ResizeEdge, so the order here has to follow that enum:
  // value 3 picks the north-west edge. A value past the end starts no drag.
  static constexpr GdkSurfaceEdge kEdges[] = {
      GDK_SURFACE_EDGE_EAST,       GDK_SURFACE_EDGE_NORTH,      GDK_SURFACE_EDGE_NORTH_EAST,
      GDK_SURFACE_EDGE_NORTH_WEST, GDK_SURFACE_EDGE_SOUTH,      GDK_SURFACE_EDGE_SOUTH_EAST,
      GDK_SURFACE_EDGE_SOUTH_WEST, GDK_SURFACE_EDGE_WEST};
  const auto index = static_cast<size_t>(edge);
  if (index < std::size(kEdges)) start_system_drag(kEdges[index]);
}

GdkDevice* HostWindow::pointer_device() const {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
  return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

// Asks GDK for the pointer's present place and does not rely on the last event, which may be old
// after the window manager or a drag has had the pointer.
std::optional<app::PointPx> HostWindow::cursor_position() {
  GdkToplevel* top = toplevel();
  GdkDevice* pointer = pointer_device();
  double x = 0, y = 0;
  if (top == nullptr || pointer == nullptr ||
      !gdk_surface_get_device_position(GDK_SURFACE(top), pointer, &x, &y, nullptr)) {
    return std::nullopt;
  }
  return client_point(x, y);
}

// Only the first call does anything beyond the test. The flag also tells set_native_background
// that the background is no longer what the user sees.
void HostWindow::mark_frame_presented() {
  if (std::exchange(first_frame_presented_, true)) return;
  // A window mapped under a pointer at rest gets no crossing event for it, so what lies under
  // the pointer would stay unknown until it moves.
  if (!mouse_inside_) follow_resting_pointer();
}

void HostWindow::follow_resting_pointer() {
  GdkToplevel* top = toplevel();
  GdkDevice* pointer = pointer_device();
  if (top == nullptr || pointer == nullptr || !gdk_surface_get_mapped(GDK_SURFACE(top))) return;
  // Starts outside the window, so a position that was never filled in is not mistaken for the
  // top-left corner.
  double x = -1, y = -1;
  // GDK counts the place as inside against the surface's size as last configured, which a
  // window just mapped has not been told yet: the canvas's size decides instead.
  (void)gdk_surface_get_device_position(GDK_SURFACE(top), pointer, &x, &y, nullptr);
  const std::optional<app::PointPx> at = client_point(x, y);
  const app::PixelSize size = inner_size();
  // The right and bottom edges are exclusive: in a canvas 1920 wide, x of 1919.5 is inside and
  // 1920 is not.
  if (!at || at->x < 0 || at->y < 0 || at->x >= size.width || at->y >= size.height) return;
  // Set before the motion is sent: if the application answers by choosing a cursor, apply_cursor
  // has to know that it must put it on the surface directly.
  pointer_unseen_by_gtk_ = true;
  on_mouse_motion(*at);
}

// The window manager draws the window menu where the pointer was pressed last.
void HostWindow::show_system_menu(double, double) {
  GdkToplevel* top = toplevel();
  if (top != nullptr && last_press_event_ != nullptr) gdk_toplevel_show_window_menu(top, last_press_event_);
}

// The backend is given x11_presenter_, which is empty on the GTK route. A failure in the backend
// comes back as its own error text.
std::expected<std::unique_ptr<render::RenderBackend>, std::string> HostWindow::create_surface(
    const app::SurfaceRequest& request) {
  render_software::SoftwareBackendConfig config;
  config.font = {{request.font_family}, request.font_weight};
  config.width = request.width;
  config.height = request.height;
  config.scale = request.scale;
  auto backend = render_software::SoftwareBackend::create(
      std::move(config), text::create_text_rasterizer, x11_presenter_);
  if (!backend) return std::unexpected(std::move(backend.error()));
  return std::unique_ptr<render::RenderBackend>(std::move(*backend));
}

// The reverse of client_point for the canvas's corner: where it lies on the surface, in device
// pixels. A transform of (10, 10) with the canvas at the window's corner and scale 2 gives (20,
// 20).
app::PointPx HostWindow::canvas_origin() const {
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window_), &sx, &sy);
  graphene_point_t out = GRAPHENE_POINT_INIT(0, 0);
  const graphene_point_t zero = GRAPHENE_POINT_INIT(0, 0);
  if (!gtk_widget_compute_point(canvas_, GTK_WIDGET(window_), &zero, &out)) out = zero;
  const double scale = device_scale();
  return {(sx + out.x) * scale, (sy + out.y) * scale};
}

// On the X11 route the frame goes to the presenter at once, placed by the canvas's corner rounded
// to whole pixels. On the GTK route it is only stored, and canvas_snapshot draws it when GTK next
// asks.
void HostWindow::present_frame(const render::FramePixels& frame) {
  if (canvas_ == nullptr) return;
  if (x11_presenter_) {
    const app::PointPx at = canvas_origin();
    x11_presenter_->present(frame, static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    return;
  }
  if (presenter_.present(frame)) gtk_widget_queue_draw(canvas_);
}

// The colour is kept in any case and used by the next snapshot. A redraw is forced only before the
// first frame, while the background is all there is to see.
void HostWindow::set_native_background(std::array<uint8_t, 3> rgb) {
  background_ = rgb;
  if (canvas_ != nullptr && !first_frame_presented_) gtk_widget_queue_draw(canvas_);
}

app::EndSessionState HostWindow::end_session_state() {
  // The first value is true for any number other than 0, the second only for 2: a state of 1 gives
  // {true, false} and 2 gives {true, true}.
  return {end_session_ != 0, end_session_ == 2};
}

}  // namespace vexa::host
