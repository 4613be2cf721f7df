// The words of selections in read-only text (the dialog's body, a page's text, a status card):
// where they are, a drag under way, and the text between two positions.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/input/text_click.h"
#include "app/model/window_event.h"
#include "base/clock.h"

namespace vexa::app {

// Card: the status card of the active session.
enum class TextTarget : std::uint8_t { Dialog = 0, Page = 1, Card = 2, None = 255 };

struct TextPoint {
  std::uint64_t row = 0;
  std::uint16_t column = 0;
  friend auto operator<=>(const TextPoint&, const TextPoint&) = default;
};

// Anchor, then focus.
using TextRange = std::pair<TextPoint, TextPoint>;

struct TextSelectionDrag {
  TextTarget target = TextTarget::None;
  std::uint64_t page = 0;  // the page's serial, for a page
  std::optional<base::Instant> autoscroll_at;
  PointPx last;
  // A handle is dragged: where the finger took it, from the text position's row middle, and the
  // selection never shrinks to nothing under it.
  std::optional<PointPx> handle_grab;
};

// The form field of a page (its serial, the field) whose selection a held button extends, and
// the clicks that count double and triple presses in fields.
struct FieldClicks {
  std::optional<std::pair<std::uint64_t, std::size_t>> drag;
  TextClickState clicks;
};

// The text of the cells between two positions (in either order, the far end exclusive), its
// lines joined by "\n"; rows past the last are left out.
[[nodiscard]] std::string text_between(std::span<const std::string> lines, TextPoint a, TextPoint b);

// Lines per autoscroll step for a pointer at y over text shown from top for height pixels:
// 0 within it (half a line in from each edge), else -1..-3 above and 1..3 below.
[[nodiscard]] int selection_scroll_speed(float top, float height, float line_height, float y);

}  // namespace vexa::app
