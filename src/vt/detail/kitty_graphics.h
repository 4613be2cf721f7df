// kitty_graphics: the kitty graphics protocol of one terminal: images and their animation
// frames, placements on the main and alternate screens, the commands that transmit, place,
// delete, animate and compose, and the replies to them. Storage is bounded by a quota and
// image sizes by a dimension limit, both checked before any pixel memory is taken.
//
// Rows are counted from the top of the screen; a placement that scrolled into the history
// has a negative row. The screen tells this store when it scrolls or clears.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "vt/detail/kitty_graphics_command.h"
#include "vt/detail/kitty_graphics_decode.h"
#include "vt/reflow_map.h"

namespace vexa::vt {

// What a command needs of the terminal.
struct KittyScreen {
  std::uint32_t cols = 0;
  std::uint32_t rows = 0;
  std::uint32_t cell_width = 1;
  std::uint32_t cell_height = 1;
  std::uint32_t cursor_col = 0;
  std::uint32_t cursor_row = 0;
  bool alternate = false;
};

// What a command asks of the terminal: a reply to send, and how far to move the cursor
// after an image was placed (right by columns, down by rows, scrolling as line feeds do).
struct KittyOutcome {
  std::string reply;
  std::uint32_t cursor_right = 0;
  std::uint32_t cursor_down = 0;
};

struct KittyPlacement {
  std::uint32_t image_id = 0;
  std::uint32_t placement_id = 0;
  bool alternate = false;
  bool is_virtual = false;  // U=1: shown only where Unicode placeholders ask for it
  std::int64_t row = 0;     // top-left cell
  std::uint32_t col = 0;
  std::uint32_t offset_x = 0;  // X, Y: pixels into the first cell
  std::uint32_t offset_y = 0;
  std::uint32_t source_x = 0;  // x, y, w, h: the part of the image shown
  std::uint32_t source_y = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint32_t columns = 0;  // c, r: the cells the image is scaled into (0: its own size)
  std::uint32_t rows = 0;
  std::int32_t z = 0;
  std::uint64_t order = 0;
};

// The layer of a z-index: below INT32_MIN / 2 an image goes under cell backgrounds too,
// below 0 under the text, else over it.
inline std::uint8_t kitty_layer(std::int32_t z) { return z < INT32_MIN / 2 ? 0 : (z < 0 ? 1 : 2); }

class KittyGraphics {
 public:
  explicit KittyGraphics(KittyGraphicsLimits limits = {}) : limits_(limits) {}

  void allow_local_media() { local_media_allowed_ = true; }
  const KittyGraphicsLimits& limits() const { return limits_; }

  // One APC body starting with 'G'.
  KittyOutcome handle(std::string_view apc_body, const KittyScreen& screen);

  // Rows top..bottom (inclusive) of a screen moved up by n rows (down when n < 0). On the
  // whole main screen, placements that leave the top go into the history; elsewhere they
  // are dropped.
  void scroll(bool alternate, std::uint32_t top, std::uint32_t bottom, std::int32_t n,
              std::uint32_t screen_rows);
  // The visible placements of a screen go (erase in display 2 and 3, reset, entering the
  // alternate screen).
  void clear_screen(bool alternate, std::uint32_t screen_rows);
  // The history keeps this many rows: placements entirely above it go.
  void trim_history(std::uint64_t history_rows);
  // The main screen reflowed: placements move with the cell they are anchored to, and go
  // with it when it left.
  void reflow(const ReflowMap& map);
  // A reset: everything goes.
  void reset();

  // Advances running animations to now and tells when the next frame is due.
  std::optional<std::int64_t> advance_animations(std::int64_t now_ms);

  // Changes whenever what image_views would return may have changed.
  std::uint64_t generation() const { return generation_; }
  bool empty() const { return images_.empty(); }

  const KittyImage* image(std::uint32_t id) const;
  const std::vector<KittyPlacement>& placements() const { return placements_; }
  std::uint64_t bytes_used() const { return bytes_used_; }

  // The placements that show in a viewport whose top is `top` (a screen row, negative when
  // scrolled back into the history) and that is `rows` high, in drawing order.
  std::vector<KittyPlacementView> views(bool alternate, std::int64_t top, std::uint32_t rows,
                                        std::uint32_t cell_width,
                                        std::uint32_t cell_height) const;

  bool has_virtual_placements() const;
  // The virtual placement a Unicode placeholder names (placement id 0: any of the image's).
  const KittyPlacement* virtual_placement(std::uint32_t image_id,
                                          std::uint32_t placement_id) const;

 private:
  struct Transfer {
    KittyCommand command;
    base::Base64Decoder decoder;
    std::string data;
    std::uint64_t cap = 0;
    std::optional<KittyError> error;
  };

  void begin_transfer(const KittyCommand& cmd, const KittyScreen& screen, KittyOutcome& out);
  void continue_transfer(const KittyCommand& chunk, const KittyScreen& screen,
                         KittyOutcome& out);
  std::uint64_t transfer_cap(const KittyCommand& cmd, std::optional<KittyError>& error) const;
  void finish_transfer(Transfer t, const KittyScreen& screen, KittyOutcome& out);
  std::expected<RgbaPixels, KittyError> load_pixels(const KittyCommand& cmd, std::string data);
  void transmit(const KittyCommand& cmd, RgbaPixels pixels, const KittyScreen& screen,
                KittyOutcome& out);
  std::optional<KittyError> put(const KittyCommand& cmd, KittyImage& image,
                                const KittyScreen& screen, KittyOutcome& out);
  void remove(const KittyCommand& cmd, const KittyScreen& screen);
  std::optional<KittyError> add_frame(const KittyCommand& cmd, RgbaPixels pixels);
  std::optional<KittyError> control_animation(const KittyCommand& cmd);
  std::optional<KittyError> compose(const KittyCommand& cmd);

  KittyImage* find_image(const KittyCommand& cmd);
  KittyImage* find_image_by_id(std::uint32_t id);
  KittyImage* newest_with_number(std::uint32_t number);
  std::uint32_t free_id();
  // Frees room for `bytes` more by dropping the oldest images, those without placements
  // first; false when even an empty store would not hold them.
  bool make_room(std::uint64_t bytes, std::uint32_t keep_id);
  void erase_image(std::uint32_t id);
  void erase_unplaced(const std::vector<std::uint32_t>& ids);
  void changed() { ++generation_; }

  // Cells a placement covers.
  std::uint32_t placement_columns(const KittyPlacement& p, std::uint32_t cw) const;
  std::uint32_t placement_rows(const KittyPlacement& p, std::uint32_t ch) const;
  std::pair<std::uint32_t, std::uint32_t> shown_size(const KittyPlacement& p,
                                                     std::uint32_t cw,
                                                     std::uint32_t ch) const;

  void reply(const KittyCommand& cmd, std::optional<std::uint32_t> id,
             const std::optional<KittyError>& error, KittyOutcome& out) const;

  KittyGraphicsLimits limits_;
  bool local_media_allowed_ = false;
  std::map<std::uint32_t, KittyImage> images_;
  std::vector<KittyPlacement> placements_;
  std::optional<Transfer> transfer_;
  std::uint64_t bytes_used_ = 0;
  std::uint64_t generation_ = 1;
  std::uint64_t order_ = 0;
  std::uint32_t next_id_ = 1;
  // Cell size seen at the last command, for the extent of placements between commands.
  std::uint32_t cell_width_ = 1;
  std::uint32_t cell_height_ = 1;
};

}  // namespace vexa::vt
