// kitty_graphics_terminal: joins a kitty graphics store to a Terminal. Graphics commands
// (APC G) reach the store with the cursor and cell size, their replies go to the program
// and the cursor moves past placed images; the screen's scrolls and clears move and drop
// placements; and the viewport's placements, Unicode placeholders included, and the images
// they show are read here.
#pragma once

#include <cstdint>
#include <vector>

#include "vt/detail/kitty_graphics.h"
#include "vt/kitty_graphics_image.h"
#include "vt/screen_listener.h"
#include "vt/terminal.h"

namespace vexa::vt {

class TerminalGraphics final : public ScreenListener {
 public:
  // Screen events go on to `next` as well, for whatever else follows rows.
  explicit TerminalGraphics(Terminal& terminal, KittyGraphicsLimits limits = {},
                            ScreenListener* next = nullptr);
  ~TerminalGraphics();
  TerminalGraphics(const TerminalGraphics&) = delete;
  TerminalGraphics& operator=(const TerminalGraphics&) = delete;

  // The store itself, for the engine's tests.
  KittyGraphics& store() { return store_; }
  const KittyGraphics& store() const { return store_; }

  // Lets transmissions name files, temporary files and POSIX shared memory objects (t=f, t=t,
  // t=s): only for programs on this machine.
  void allow_local_media() { store_.allow_local_media(); }
  bool has_images() const { return !store_.empty(); }
  // None when no image has the id.
  const KittyImage* image(std::uint32_t id) const { return store_.image(id); }
  // Advances running animations to now and tells when the next frame is due.
  std::optional<std::int64_t> advance_animations(std::int64_t now_ms) {
    return store_.advance_animations(now_ms);
  }

  // What shows in the viewport now, in drawing order.
  const std::vector<KittyPlacementView>& viewport_views();
  // Brings viewport_views() up to date and tells its generation, which changes whenever they
  // changed: placements, images, frames, the viewport, or the placeholder cells on it.
  std::uint64_t viewport_generation();
  // The views as of the last of those two calls.
  const std::vector<KittyPlacementView>& last_views() const { return views_; }

  void rows_scrolled(bool alternate, Row top, Row bottom, std::int32_t n) override;
  void page_cleared(bool alternate) override;
  void history_dropped(RowCount lines) override;
  void screen_reset() override;
  void reflowed(const ReflowMap& map) override;

 private:
  void handle(std::string_view body);
  void refresh();
  std::vector<KittyPlacementView> compute_views() const;
  // Lines are followed while a placement stands.
  void follow_placements() { follow_lines(!store_.placements().empty()); }

  Terminal& terminal_;
  KittyGraphics store_;
  std::vector<KittyPlacementView> views_;
  std::uint64_t views_generation_ = 0;
  // What the cached views were made from.
  std::uint64_t seen_store_generation_ = 0;
  std::int64_t seen_top_ = 0;
  bool seen_alternate_ = false;
  std::uint32_t seen_rows_ = 0;
  std::uint32_t seen_cell_width_ = 0;
  std::uint32_t seen_cell_height_ = 0;
};

}  // namespace vexa::vt
