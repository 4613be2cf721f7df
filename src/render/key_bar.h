// The touch key bar: a band along the bottom of the window holding the soft keys a phone lacks
// (keyboard, pointer mode, Return, Escape, Tab, Paste, the Ctrl, Alt and Shift latches, the
// arrows and Find). The row scrolls sideways when it is wider than the band, paged by two
// arrows. Each drawn key is one overlay content: its background and its centred label.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "render/overlay_slots.h"
#include "render/pixel_math.h"
#include "render/text_records.h"
#include "render/ui_palette.h"

namespace vexa::render {

enum class KeyBarKind : std::uint8_t {
  Keyboard = 0,
  PointerMode = 1,
  Find = 3,
  Paste = 4,
  Escape = 5,
  Ctrl = 6,
  Alt = 7,
  Shift = 8,
  Tab = 9,
  Left = 10,
  Up = 11,
  Down = 12,
  Right = 13,
  Return = 14,
  PreviousPage = 15,
  NextPage = 16,
};

// What the bar shows, built by the application each frame.
struct KeyBarInput {
  PixelRect area;  // the window's content area; the bar takes its bottom band
  double scale = 1.0;
  float scroll = 0.0f;  // requested; clamped into the row's range
  bool keyboard = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  std::uint8_t pointer_mode = 0;  // 0 touch, 1 finger as mouse, 2 not available
  bool transparent_keys = false;
  friend bool operator==(const KeyBarInput&, const KeyBarInput&) = default;
};

struct KeyBarKey {
  PixelRect rect;  // the part of the key inside the strip
  KeyBarKind kind = KeyBarKind::Keyboard;
  friend bool operator==(const KeyBarKey&, const KeyBarKey&) = default;
};

struct KeyBarLayout {
  PixelRect bar;
  std::vector<KeyBarKey> keys;          // what a press can hit, paging arrows included
  std::vector<OverlayContent> plates;   // one per drawn key
  std::vector<float> stops;             // the scrolls paging lands on, ascending
  float scroll = 0.0f;                  // applied
  float max_scroll = 0.0f;
  std::uint32_t visible_width = 0;      // of the key strip
  friend bool operator==(const KeyBarLayout&, const KeyBarLayout&) = default;
};

// The bottom band of the rect: round(46 * max(scale, 1)) pixels, leaving at least one row;
// nothing when the rect is under 2 high.
[[nodiscard]] PixelRect bottom_band_rect(const PixelRect& rect, double scale);

// None when the area is empty or under 2 high.
[[nodiscard]] std::optional<KeyBarLayout> touch_key_bar_layout(const KeyBarInput& input,
                                                               const UiPalette& palette,
                                                               const CellMetrics& metrics,
                                                               float font_px);

// The scroll an arrow press pages to: forward, the furthest stop within one visible width
// (else the next one); back, likewise. None when it would not move.
[[nodiscard]] std::optional<float> key_bar_page_scroll(const KeyBarLayout& layout, bool next);

// The key under a window point; `touch` grows small keys to that target size.
[[nodiscard]] std::optional<KeyBarKind> key_bar_key_at(const KeyBarLayout& layout, float x, float y,
                                                       std::uint32_t touch);

[[nodiscard]] std::string_view key_bar_label(KeyBarKind kind, std::uint8_t pointer_mode);

}  // namespace vexa::render
