// Pointer work on single-line text fields: clicks that count (caret, word, everything), the
// long press that selects a word (everything in a masked field) and shows the handles, and the
// drag after a click that extends the selection, by whole words after a word was selected.
// Columns are the field's visible columns under the pointer. UI thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/clock.h"
#include "base/text_field.h"

namespace vexa::app {

// One per window: which field took the last counted click, and what a drag extends.
struct TextClickState {
  bool word_mode = false;
  std::size_t anchor_start = 0;
  std::size_t anchor_end = 0;
  std::optional<base::Instant> last_time;
  std::uint64_t last_target = 0;
  std::uint8_t count = 0;
  bool dragging = false;
};

struct TextClick {
  std::uint64_t target = 0;  // the field's owner: clicks on another one start a new run
  std::size_t column = 0;
  bool touch = false;
  bool extend = false;             // Shift held: the selection grows to the column
  bool word_selects_all = false;   // a masked field has no words
  base::Instant now;
  std::chrono::milliseconds double_click_time{500};
};

// True when the field changed.
bool text_field_click(TextClickState& state, base::TextField& field, const TextClick& click);
bool text_field_press_select(TextClickState& state, std::uint64_t target, base::TextField& field,
                             std::size_t column, bool select_all, base::Instant now);
// False when no drag follows a click.
bool text_field_drag_extend(TextClickState& state, base::TextField& field, std::size_t column);

}  // namespace vexa::app
