// The find bar of a terminal pane: the label "Find", the query field, the match count and
// three buttons (previous, next, close), laid out in the pane's top-right corner as overlay
// content, with the button rectangles the pointer is tested against.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/text_field.h"
#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

inline constexpr std::uint8_t kFindBarUp = 0;
inline constexpr std::uint8_t kFindBarDown = 1;
inline constexpr std::uint8_t kFindBarClose = 2;
inline constexpr std::uint8_t kFindBarNoButton = 255;

struct FindBarView {
  const base::TextField* query = nullptr;
  // "3/10": the selected match's number and the total; none while the query is empty.
  std::optional<std::string> count;
  bool up_enabled = false;
  bool down_enabled = false;
  std::uint8_t hovered = kFindBarNoButton;
};

struct FindBarButton {
  PixelRect rect;
  std::uint8_t button = kFindBarUp;
  bool enabled = false;
  friend bool operator==(const FindBarButton&, const FindBarButton&) = default;
};

struct FindBarLayout {
  OverlayContent content;
  std::array<FindBarButton, 3> buttons{};
  // The query box: where a click places the caret and the input method's window goes.
  PixelRect field;
  std::uint32_t cell_width = 1;
  friend bool operator==(const FindBarLayout&, const FindBarLayout&) = default;
};

[[nodiscard]] FindBarLayout draw_find_bar(const FindBarView& view, const UiPalette& palette,
                                          const PixelRect& pane, const CellMetrics& metrics,
                                          float font_px);

// The button under a window point (disabled ones too: the caller decides); `touch` grows each
// rectangle about its centre to at least that size.
[[nodiscard]] std::optional<FindBarButton> find_bar_button_at(const FindBarLayout& layout, float x,
                                                              float y, std::uint32_t touch);

}  // namespace vexa::render
