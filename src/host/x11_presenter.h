// X11Presenter: the frames of the window on an X11 display, put straight into an X window of
// our own so that only the damaged row bands reach the screen. GTK's renderers composite the
// whole window for every frame; this path copies the bands into a shared-memory image (MIT-SHM,
// or plain XPutImage where the server cannot share memory) and puts just those rectangles.
//
// The window is a child of the toplevel's X window over the canvas. Its input shape is empty, so
// every pointer and key event still goes to GTK as if the child were not there. The image keeps
// the last frame whole, so exposures are repainted from it without the application. The software
// backend draws the frames into that image itself (it is lent as the frames' memory): no copy.
//
// Widgets GTK draws over the canvas (the browser panes' web views) would lie under this window;
// the rectangles they cover are cut out of its shape, so the toplevel's own pixels show there.
#pragma once

#include "host/frame_damage.h"
#include "host/glib_ptr.h"
#include "render/backend_types.h"
#include "render_software/frame_lender.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vexa::host {

class X11Presenter final : public render_software::FrameLender {
 public:
  // None when the display is not X11 or its screen is not 24-bit true colour with 32-bit
  // pixels; the caller keeps GTK's path then. Opened before the window exists, it can make the
  // first frame's image while GTK builds the window.
  static std::unique_ptr<X11Presenter> open(GdkDisplay* display);
  // Makes the frames' window, a child of the toplevel's X window; false when it cannot. Nothing
  // is put before.
  bool attach(GdkSurface* toplevel);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // The image, once the server has read all it was asked to put from it: the next frame is
  // drawn there. Made again for another size; none where it cannot be made.
  std::optional<render_software::FrameLoan> lend(uint32_t width, uint32_t height) override;
  // Puts the frame's damage (the whole frame when the screen does not show the previous one
  // whole) with its top left corner at (x, y) of the toplevel's X window, in device pixels; a
  // frame drawn elsewhere than the image is copied in first. Returns whether anything was put.
  bool present(const render::FramePixels& frame, int x, int y);
  // Makes the image for frames of this size ahead of the first one, its memory faulted in on
  // another thread and by the server; nothing once the image was lent or put, or has the size.
  void prepare(uint32_t width, uint32_t height);
  // The next frame is put whole.
  void invalidate() { shown_.valid = false; }
  // The rectangles, in the window's pixels (the canvas's device pixels), where the toplevel
  // shows through instead of the frame; none gives the whole window back to the frames.
  void set_cutouts(std::vector<render::DamageRect> rects);
  // Whether the server may still be reading the image for a put it has not answered.
  [[nodiscard]] bool puts_pending() const { return last_put_ > answered_put_; }

 private:
  struct Image;
  struct Handles;
  explicit X11Presenter(std::unique_ptr<Handles> handles);
  // Before the image is written again, the server must be done reading the last puts.
  void finish_puts();
  // An image of the size, kept when it has it; false when none can be made.
  bool image_for(uint32_t width, uint32_t height);
  void warm_server_mapping();
  void put(const render::DamageRect& rect);
  // Exposures of our window are repainted from the image; true for every event of our window.
  bool on_xevent(const void* xevent);

  std::unique_ptr<Handles> x_;
  std::unique_ptr<Image> image_;
  ShownFrame shown_;
  std::vector<render::DamageRect> cutouts_;
  // Request serials: the last shared put, and the last one the server answered.
  unsigned long last_put_ = 0;
  unsigned long answered_put_ = 0;
  uint64_t images_made_ = 0;  // the serial of the last image
  bool lent_ = false;
  int at_x_ = 0;
  int at_y_ = 0;
  uint32_t placed_width_ = 0;  // the window's size, set with its place
  uint32_t placed_height_ = 0;
  SignalHandler xevents_;
};

}  // namespace vexa::host
