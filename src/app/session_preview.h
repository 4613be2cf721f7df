// A session's live preview: what its terminal shows now, in each cell's own colours, or the
// last picture of a browser pane (a placeholder text until one came), and the card that draws
// it in the room a caller has for it (beside the focus list, under a tab's hover card).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "render/overlay_slots.h"
#include "render/ui_palette.h"
#include "terminal/terminal.h"

namespace vexa::app {

struct SessionPreview {
  // Nothing to show, the screen's rows, a browser pane's picture, or a placeholder text.
  std::variant<std::monostate, vt::ResolvedRegion, std::shared_ptr<const terminal::RgbaImage>, std::string>
      content;
  [[nodiscard]] bool empty() const { return std::holds_alternative<std::monostate>(content); }
  friend bool operator==(const SessionPreview&, const SessionPreview&) = default;
};

// The columns of a screen a preview keeps.
inline constexpr std::uint16_t kPreviewColumns = 100;

// The terminal's visible rows, trailing rows with nothing drawn dropped; nothing for a blank
// screen or while its program holds its output back (the screen may be half drawn).
[[nodiscard]] SessionPreview terminal_preview(const terminal::Terminal& terminal);

// None for an empty preview or too little room (fewer than 20 columns or one line). The
// bottom of the screen stays when the room is shorter; a picture is fitted, never enlarged.
[[nodiscard]] std::optional<render::OverlayContent> session_preview_card(
    const SessionPreview& preview, const render::UiPalette& palette, const render::CellMetrics& cell,
    float font_px, const render::PixelRect& room);

}  // namespace vexa::app
