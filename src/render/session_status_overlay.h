// The status card of a terminal pane whose session starts, waits, failed or ended: a mark, the
// status message and its detail, wrapped by words into a panel in the pane's top-right corner,
// and the overlay content that draws it with the session's progress.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "render/chip_row.h"
#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

inline constexpr std::uint8_t kStatusToneInfo = 0;
inline constexpr std::uint8_t kStatusToneError = 2;

struct SessionStatusView {
  std::string_view message;  // paragraphs split at line feeds
  std::optional<std::string_view> detail;
  std::uint8_t tone = kStatusToneInfo;  // 0 info, 1 warning, 2 error
  // The action buttons, under the text.
  std::vector<Chip> buttons;
};

struct SessionStatusRecord {
  std::vector<std::vector<OverlayCell>> rows;
  PixelRect panel;
  GridLayout grid;
  CellMetrics metrics;
  float font_px = 0.0f;
  Rgba background;
  Rgba border;
  std::optional<float> progress;  // 0..1, set by the caller
  std::vector<OverlayShape> shapes;       // the buttons' plates
  std::vector<PixelRect> button_rects;    // by button index
  friend bool operator==(const SessionStatusRecord&, const SessionStatusRecord&) = default;
};

// Lays the card out in the pane, below `top_rows` rows kept free at its top.
SessionStatusRecord draw_session_status_overlay(const SessionStatusView& view,
                                                const UiPalette& palette, const PixelRect& pane,
                                                const CellMetrics& metrics, std::uint32_t top_rows,
                                                float font_px);

// The index of the card's button under a point.
[[nodiscard]] std::optional<std::size_t> status_button_at(const SessionStatusRecord& record, float x,
                                                          float y);

// The card as overlay content, with a progress bar along its bottom edge when it has progress.
OverlayContent status_overlay_content(const SessionStatusRecord& record, const UiPalette& palette);

}  // namespace vexa::render
