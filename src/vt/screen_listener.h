// screen_listener: what the screen tells about its rows, so that what is anchored to them
// (kitty images, search matches, the selection) follows the text.
#pragma once

#include <cstdint>

#include "vt/coordinates.h"
#include "vt/reflow_map.h"

namespace vexa::vt {

// Told when rows of a page move or are wiped. `alternate` names the page; rows of a page
// count from its top.
class ScreenListener {
 public:
  // Rows top..bottom moved up by n (down when n < 0); full-width regions only.
  virtual void rows_scrolled(bool, Row, Row, std::int32_t) {}
  virtual void page_cleared(bool) {}
  // The oldest lines of the history went (to keep it within its limit, or all of them on
  // erase): every row counted from the top of the scrollback moved up by that many.
  virtual void history_dropped(RowCount) {}
  virtual void screen_reset() {}
  // The primary page was resized: its rows were rewrapped or moved between the history and
  // the screen, and the map tells where each old cell went.
  virtual void reflowed(const ReflowMap&) {}

 protected:
  ~ScreenListener() = default;
};

}  // namespace vexa::vt
