// render_state: what changed on a terminal's screen since the renderer last looked. From the
// grid's per-row dirty flags, the viewport, the page shown and the size it decides how much
// must be drawn again (nothing, some rows, or all of them) and which viewport rows those are,
// and it reports the cursor as the viewport shows it. Reading clears the row flags. The rows'
// cells are read by the caller (Terminal::read_row from viewport_top() on), so rows that did
// not change are never copied.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vt/cell.h"
#include "vt/coordinates.h"
#include "vt/terminal.h"

namespace vexa::vt {

enum class DirtyLevel : std::uint8_t { none, partial, full };

struct RenderCursor {
  Col x;
  Row y;  // row of the viewport
  bool wide = false;
  CursorStyle style = CursorStyle::block;
  bool blinking = false;
  friend bool operator==(const RenderCursor&, const RenderCursor&) = default;
};

class RenderState {
 public:
  // The next update holds every row.
  void mark_full() { full_ = true; }

  // Brings the state up to date with the terminal and clears its screen's row flags.
  DirtyLevel update(Terminal& terminal);
  // The viewport rows that changed at the last update, top to bottom (all at the full level).
  const std::vector<Row>& rows() const { return rows_; }

  // The cursor where the viewport shows it; none when it is hidden or scrolled out of view.
  static std::optional<RenderCursor> cursor(const Terminal& terminal);

 private:
  bool full_ = true;
  bool alternate_ = false;
  std::size_t view_top_ = 0;
  std::uint16_t cols_ = 0;
  std::uint16_t rows_count_ = 0;
  std::vector<Row> rows_;
};

}  // namespace vexa::vt
