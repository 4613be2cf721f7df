// Selections in read-only text: the open dialog's body and the current page's text. A press on
// the text starts a drag, moves extend it (scrolling the text while the pointer is held above
// or below it), the release keeps it when it is not empty; a long press selects the word under
// the finger. Ctrl+C copies and Escape clears while one is shown. Each selection lives with its
// dialog or page; the App keeps only the drag under way and the field clicks.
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

struct TextSelections {
  static constexpr base::Duration kAutoscrollStep = base::Duration::from_millis(60);

  std::optional<TextSelectionDrag> drag;
  // The form field of a page (its serial, the field) whose selection a held button extends.
  std::optional<std::pair<std::uint64_t, std::size_t>> field_drag;
  TextClickState clicks;
};

// The text of the cells between two positions (in either order, the far end exclusive), its
// lines joined by "\n"; rows past the last are left out.
[[nodiscard]] std::string text_between(std::span<const std::string> lines, TextPoint a, TextPoint b);

// Lines per autoscroll step for a pointer at y over text shown from top for height pixels:
// 0 within it (half a line in from each edge), else -1..-3 above and 1..3 below.
[[nodiscard]] int selection_scroll_speed(float top, float height, float line_height, float y);

}  // namespace vexa::app
