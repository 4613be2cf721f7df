// A session's live preview: what its terminal shows now, in each cell's own colours, the rows of
// the page it shows, or the last picture of a browser pane (a placeholder text until one came),
// and the card that draws it in the room a caller has for it (beside the focus list, under a
// tab's hover card), from a column on for a screen wider than the card.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/overlay_slots.h"
#include "render/overlay_text.h"
#include "render/ui_palette.h"
#include "terminal/terminal.h"

namespace vexa::app {

class BrowserPanes;
class Page;
class PageStacks;
struct Session;

// A page as text: its title, subtitle and rows, one line each, on a background.
struct PreviewLines {
  std::vector<render::CellRow> rows;
  vt::Rgb background;
  friend bool operator==(const PreviewLines&, const PreviewLines&) = default;
};

struct SessionPreview {
  // Nothing to show, the screen's rows, a page's lines, a browser pane's picture, or a
  // placeholder text.
  std::variant<std::monostate, vt::ResolvedRegion, PreviewLines, std::shared_ptr<const terminal::RgbaImage>,
               std::string>
      content;
  // Columns of the screen, or of a page's widest line; 0 for the others.
  std::uint16_t width = 0;
  [[nodiscard]] bool empty() const { return std::holds_alternative<std::monostate>(content); }
  friend bool operator==(const SessionPreview&, const SessionPreview&) = default;
};

// The most columns a card shows at once.
inline constexpr std::uint16_t kPreviewColumns = 100;
// The most lines a page's preview has.
inline constexpr std::size_t kPageLines = 24;

// What a session's preview shows now: its page's rows, its screen, or its browser pane's last
// picture (asked for when there is none).
[[nodiscard]] SessionPreview session_preview(const Session& session, BrowserPanes& browser,
                                             const PageStacks& stacks,
                                             const render::UiPalette& palette);

// The terminal's visible rows, trailing rows with nothing drawn dropped; nothing for a blank
// screen or while its program holds its output back (the screen may be half drawn).
[[nodiscard]] SessionPreview terminal_preview(const terminal::Terminal& terminal);

// The page's title (bold), subtitle and rows (title, then detail), at most 24 lines, on the
// given background; the secondary texts muted.
[[nodiscard]] SessionPreview page_preview(const Page& page, const vt::Rgb& background,
                                          const render::UiPalette& palette);

// How many columns a card shows in the room: 0 when it holds fewer than 20 or one line.
[[nodiscard]] std::uint32_t preview_card_columns(const render::CellMetrics& cell, const render::PixelRect& room);

// The first shown column after a step of four columns left or right: never below 0, and to the
// right up to the preview's width less the shown columns plus one; 0 when fewer than two
// columns are shown or the preview fits.
[[nodiscard]] std::uint16_t stepped_preview_column(std::uint16_t column, bool right, std::uint32_t width,
                                                   std::uint32_t shown);

// None for an empty preview or too little room (see preview_card_columns). Rows and lines are
// shown from `first_column` on; the bottom of a screen stays when the room is shorter, the top
// of a page; a picture is fitted, never enlarged.
[[nodiscard]] std::optional<render::OverlayContent> session_preview_card(
    const SessionPreview& preview, const render::UiPalette& palette, const render::CellMetrics& cell,
    float font_px, const render::PixelRect& room, std::uint16_t first_column = 0);

}  // namespace vexa::app
