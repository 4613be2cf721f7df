#include "host/x11_presenter.h"

#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vexa::host {

struct X11Presenter::Handles {
  GdkDisplay* display = nullptr;
  Display* dpy = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  Window window = 0;
  GC gc = nullptr;
  bool mapped = false;
  int shm_completion = -1;  // the event type that says the server is done with a shared put

  ~Handles() {
    if (gc != nullptr) XFreeGC(dpy, gc);
    if (window != 0) XDestroyWindow(dpy, window);
    XFlush(dpy);
  }
};

// One frame's worth of pixels in the server's layout, the frames' own (render/pixel_format.h),
// shared with the server where it can.
struct X11Presenter::Image {
  Display* dpy = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool shared = false;
  uint64_t serial = 0;
  // Faults the fresh pages in while the start-up goes on elsewhere, so the first frame's copy
  // does not take them one by one on the UI thread.
  std::thread populating;

  ~Image() {
    ready();
    if (image == nullptr) return;
    if (shared) {
      XShmDetach(dpy, &shm);
      XSync(dpy, False);
      image->data = nullptr;  // the segment is not XDestroyImage's to free
      shmdt(shm.shmaddr);
    }
    XDestroyImage(image);
  }

  void populate() {
    char* data = image->data;
    const size_t length = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    populating = std::thread([data, length] {
      if (madvise(data, length, MADV_POPULATE_WRITE) == 0) return;
      // Kernels before 5.14: one write per page does the same.
      const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
      for (size_t at = 0; at < length; at += page) data[at] = 0;
    });
  }
  // The image may be written.
  void ready() {
    if (populating.joinable()) populating.join();
  }

  bool has_size(uint32_t width, uint32_t height) const {
    return static_cast<uint32_t>(image->width) == width && static_cast<uint32_t>(image->height) == height;
  }

  uint32_t* row(uint32_t y) const {
    return reinterpret_cast<uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
  }

  // The shared form when the server takes the segment, else memory of our own.
  static std::unique_ptr<Image> make(const Handles& x, uint32_t width, uint32_t height) {
    auto out = std::make_unique<Image>();
    out->dpy = x.dpy;
    const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    if (XShmQueryExtension(x.dpy) && out->attach_shared(x, w, h)) return out;
    out->image = XCreateImage(x.dpy, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0, nullptr, w, h, 32, 0);
    if (out->image == nullptr || out->image->bits_per_pixel != 32) return nullptr;
    out->image->data = static_cast<char*>(std::malloc(static_cast<size_t>(out->image->bytes_per_line) * h));
    if (out->image->data == nullptr) return nullptr;
    return out;
  }

 private:
  bool attach_shared(const Handles& x, unsigned width, unsigned height) {
    image = XShmCreateImage(x.dpy, x.visual, static_cast<unsigned>(x.depth), ZPixmap, nullptr, &shm, width, height);
    if (image == nullptr) return false;
    if (image->bits_per_pixel != 32) return drop_image();
    shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (shm.shmid < 0) return drop_image();
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    // Removed now, the segment lives until both sides have let it go.
    shmctl(shm.shmid, IPC_RMID, nullptr);
    if (shm.shmaddr == reinterpret_cast<char*>(-1)) {
      image->data = nullptr;
      return drop_image();
    }
    shm.readOnly = True;
    // A server on another machine refuses the segment.
    gdk_x11_display_error_trap_push(x.display);
    XShmAttach(x.dpy, &shm);
    XSync(x.dpy, False);
    if (gdk_x11_display_error_trap_pop(x.display) != 0) {
      shmdt(shm.shmaddr);
      image->data = nullptr;
      return drop_image();
    }
    shared = true;
    return true;
  }

  bool drop_image() {
    XDestroyImage(image);
    image = nullptr;
    return false;
  }
};

namespace {

// Words of 0x00RRGGBB, the frames' layout, and windows that can be shaped.
bool screen_takes_frames(Display* dpy, Screen* screen) {
  const Visual* visual = DefaultVisualOfScreen(screen);
  int shape_event = 0, shape_error = 0;
  return DefaultDepthOfScreen(screen) == 24 && visual->c_class == TrueColor && visual->red_mask == 0xFF0000 &&
         visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF && XShapeQueryExtension(dpy, &shape_event, &shape_error);
}

}  // namespace

std::unique_ptr<X11Presenter> X11Presenter::open(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  auto x = std::make_unique<Handles>();
  x->display = display;
  x->dpy = gdk_x11_display_get_xdisplay(display);
  Screen* screen = DefaultScreenOfDisplay(x->dpy);
  if (!screen_takes_frames(x->dpy, screen)) return nullptr;
  x->visual = DefaultVisualOfScreen(screen);
  x->depth = DefaultDepthOfScreen(screen);
  x->colormap = DefaultColormapOfScreen(screen);
  // Made on the root, it serves every drawable of the screen's depth: the window and the
  // scratch band of the server's first read.
  x->gc = XCreateGC(x->dpy, RootWindowOfScreen(screen), 0, nullptr);
  if (XShmQueryExtension(x->dpy)) x->shm_completion = XShmGetEventBase(x->dpy) + ShmCompletion;
  return std::unique_ptr<X11Presenter>(new X11Presenter(std::move(x)));
}

bool X11Presenter::attach(GdkSurface* toplevel) {
  if (x_->window != 0 || toplevel == nullptr || gdk_surface_get_display(toplevel) != x_->display) return false;
  const Window parent = gdk_x11_surface_get_xid(toplevel);
  XSetWindowAttributes attrs{};
  attrs.background_pixmap = None;  // what shows before a put is whatever was there
  attrs.border_pixel = 0;
  attrs.colormap = x_->colormap;
  attrs.event_mask = ExposureMask;
  attrs.bit_gravity = NorthWestGravity;
  x_->window = XCreateWindow(x_->dpy, parent, 0, 0, 1, 1, 0, x_->depth, InputOutput, x_->visual,
                             CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWBitGravity, &attrs);
  if (x_->window == 0) return false;
  // No input shape: pointer events fall through to the toplevel, with no crossing in between.
  XShapeCombineRectangles(x_->dpy, x_->window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  return true;
}

X11Presenter::X11Presenter(std::unique_ptr<Handles> handles) : x_(std::move(handles)) {
  xevents_ = SignalHandler(x_->display, "xevent",
                           G_CALLBACK(+[](GdkX11Display*, gpointer xevent, gpointer self) -> gboolean {
                             return static_cast<X11Presenter*>(self)->on_xevent(xevent);
                           }),
                           this);
}

X11Presenter::~X11Presenter() {
  xevents_.disconnect();
  image_.reset();
}

void X11Presenter::prepare(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || shown_.valid || lent_) return;
  if (image_ && image_->has_size(width, height)) return;
  if (!image_for(width, height)) return;
  image_->populate();
  warm_server_mapping();
}

bool X11Presenter::image_for(uint32_t width, uint32_t height) {
  if (image_ && image_->has_size(width, height)) return true;
  image_.reset();
  shown_.valid = false;
  image_ = Image::make(*x_, width, height);
  if (!image_) return false;
  image_->serial = ++images_made_;
  return true;
}

std::optional<render_software::FrameLoan> X11Presenter::lend(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  finish_puts();
  if (!image_for(width, height)) return std::nullopt;
  image_->ready();
  // Rows padded past the width cannot take the frame as it is drawn.
  if (static_cast<size_t>(image_->image->bytes_per_line) != size_t{width} * 4) return std::nullopt;
  lent_ = true;
  return render_software::FrameLoan{{image_->row(0), size_t{width} * height}, image_->serial};
}

// The server maps a shared segment's pages one fault at a time on its first read of them, which
// made the first frame's put take several times as long as later ones. Reading the whole image
// once now, into a scratch band, has the server do that while GTK builds and maps the window.
void X11Presenter::warm_server_mapping() {
  if (!image_->shared) return;
  constexpr unsigned kBandRows = 64;
  const auto width = static_cast<unsigned>(image_->image->width);
  const auto height = static_cast<unsigned>(image_->image->height);
  const Pixmap band = XCreatePixmap(x_->dpy, DefaultRootWindow(x_->dpy), width, std::min(kBandRows, height),
                                    static_cast<unsigned>(x_->depth));
  for (unsigned y = 0; y < height; y += kBandRows) {
    XShmPutImage(x_->dpy, band, x_->gc, image_->image, 0, static_cast<int>(y), 0, 0, width,
                 std::min(kBandRows, height - y), False);
  }
  XFreePixmap(x_->dpy, band);
  // Not waited for before the image is written: what the band gets does not matter, and the
  // first frame must not wait on a server busy with the window manager's work on the window.
  XFlush(x_->dpy);
}

bool X11Presenter::present(const render::FramePixels& frame, int x, int y) {
  if (x_->window == 0) return false;
  const bool resized = !image_ || !image_->has_size(frame.width, frame.height);
  const bool replaced = x != at_x_ || y != at_y_ || frame.width != placed_width_ || frame.height != placed_height_;
  const auto rects = rects_to_copy(frame, shown_, resized || replaced);
  if (!rects || rects->empty()) return false;
  finish_puts();
  if (!image_for(frame.width, frame.height)) return false;
  image_->ready();
  if (replaced) {
    XMoveResizeWindow(x_->dpy, x_->window, x, y, frame.width, frame.height);
    at_x_ = x;
    at_y_ = y;
    placed_width_ = frame.width;
    placed_height_ = frame.height;
  }
  if (!x_->mapped) {
    XMapWindow(x_->dpy, x_->window);
    x_->mapped = true;
  }
  if (frame.pixels.data() != image_->row(0)) {
    for (const render::DamageRect& r : *rects) {
      for (uint32_t row = r.y; row < r.y + r.height; ++row) {
        std::memcpy(image_->row(row) + r.x, frame.pixels.data() + size_t{row} * frame.width + r.x,
                    size_t{r.width} * 4);
      }
    }
  }
  for (const render::DamageRect& r : *rects) put(r);
  XFlush(x_->dpy);
  shown_ = {true, frame.width, frame.height};
  return true;
}

void X11Presenter::set_cutouts(std::vector<render::DamageRect> rects) {
  if (x_->window == 0 || rects == cutouts_) return;
  cutouts_ = std::move(rects);
  if (cutouts_.empty()) {
    XShapeCombineMask(x_->dpy, x_->window, ShapeBounding, 0, 0, 0, ShapeSet);
  } else {
    // The whole coordinate space less the cut-outs: the server clips the shape to the window,
    // so it holds through resizes without being set again.
    XRectangle all{0, 0, 0xFFFF, 0xFFFF};
    XShapeCombineRectangles(x_->dpy, x_->window, ShapeBounding, 0, 0, &all, 1, ShapeSet, Unsorted);
    std::vector<XRectangle> holes;
    for (const render::DamageRect& r : cutouts_) {
      holes.push_back({static_cast<short>(std::min<uint32_t>(r.x, 0x7FFF)),
                       static_cast<short>(std::min<uint32_t>(r.y, 0x7FFF)),
                       static_cast<unsigned short>(std::min<uint32_t>(r.width, 0xFFFF)),
                       static_cast<unsigned short>(std::min<uint32_t>(r.height, 0xFFFF))});
    }
    XShapeCombineRectangles(x_->dpy, x_->window, ShapeBounding, 0, 0, holes.data(),
                            static_cast<int>(holes.size()), ShapeSubtract, Unsorted);
  }
  XFlush(x_->dpy);
}

// The server says when it is done with each put; only a put it has not answered yet costs a
// round trip, which otherwise came before nearly every frame, a key's echo included.
void X11Presenter::finish_puts() {
  if (!puts_pending()) return;
  XSync(x_->dpy, False);
  answered_put_ = last_put_;
}

void X11Presenter::put(const render::DamageRect& r) {
  const int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
  if (image_->shared) {
    last_put_ = NextRequest(x_->dpy);
    XShmPutImage(x_->dpy, x_->window, x_->gc, image_->image, x, y, x, y, r.width, r.height, True);
  } else {
    XPutImage(x_->dpy, x_->window, x_->gc, image_->image, x, y, x, y, r.width, r.height);
  }
}

bool X11Presenter::on_xevent(const void* xevent) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->xany.window != x_->window) return false;
  if (event->type == x_->shm_completion) {
    // The event carries the serial of the put it answers.
    answered_put_ = std::max(answered_put_, event->xany.serial);
    return true;
  }
  if (event->type != Expose || !image_ || !shown_.valid) return true;
  const XExposeEvent& e = event->xexpose;
  const auto w = static_cast<uint32_t>(image_->image->width), h = static_cast<uint32_t>(image_->image->height);
  const auto ex = static_cast<uint32_t>(std::max(e.x, 0)), ey = static_cast<uint32_t>(std::max(e.y, 0));
  if (ex >= w || ey >= h) return true;
  put({ex, ey, std::min<uint32_t>(static_cast<uint32_t>(e.width), w - ex),
       std::min<uint32_t>(static_cast<uint32_t>(e.height), h - ey)});
  XFlush(x_->dpy);
  return true;
}

}  // namespace vexa::host
