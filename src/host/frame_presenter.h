// FramePresenter: the frames the window shows through GTK's own renderer (the path where the
// window cannot take the bands itself, as on Wayland). Each presented frame copies only its
// damaged rectangles (full-width row bands as the software canvas reports them) into new memory
// textures; the textures of unchanged bands stay and are drawn again as they are.
#pragma once

#include "host/frame_damage.h"
#include "host/glib_ptr.h"
#include "render/backend_types.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace vexa::host {

struct PresentedTile {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  GObjectPtr<GdkTexture> texture;
};

class FramePresenter {
 public:
  // Ignores incomplete frames. Copies the whole frame when the previous one is not shown
  // completely (none yet, another size, or invalidated), else only the damage; no damage
  // costs nothing. Returns whether anything changed.
  bool present(const render::FramePixels& frame);
  // The next frame is copied whole.
  void invalidate();

  bool has_frame() const;
  // Draws the tiles, oldest first, at 1/scale of their pixel size.
  void append_to(GtkSnapshot* snapshot, double scale) const;

  std::vector<PresentedTile> tiles() const;

 private:
  mutable std::mutex mutex_;
  std::vector<PresentedTile> tiles_;
  ShownFrame shown_;
};

}  // namespace vexa::host
