// screen_listener: what the screen tells about its rows, so that what is anchored to them
// (kitty images, search matches, the selection) follows the text.
#pragma once

#include <cstdint>

#include "vt/coordinates.h"
#include "vt/reflow_map.h"

namespace vexa::vt {

// Told when rows of a page move or are wiped. `alternate` names the page; rows of a page
// count from its top. A listener may hand the events on to a next one.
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

  // Whether scrolls and dropped history lines are to be told. They come per line of output,
  // so while nothing of this listener or those after it is anchored to rows, the screen
  // keeps them to itself.
  bool follows_lines() const {
    for (const ScreenListener* l = this; l != nullptr; l = l->next_) {
      if (l->follows_lines_) return true;
    }
    return false;
  }

 protected:
  explicit ScreenListener(ScreenListener* next = nullptr) : next_(next) {}
  ScreenListener(const ScreenListener&) = delete;
  ScreenListener& operator=(const ScreenListener&) = delete;
  ~ScreenListener() = default;

  ScreenListener* next() const { return next_; }
  // A listener that never says otherwise is told every line.
  void follow_lines(bool on) { follows_lines_ = on; }

 private:
  ScreenListener* next_;
  bool follows_lines_ = true;
};

}  // namespace vexa::vt
