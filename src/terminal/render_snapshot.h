// RenderSnapshot: what a terminal's render state shows at one frame: the colours, the cursor,
// how much changed since the last snapshot, and the rows that changed with their text cells,
// background runs and decorations.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "terminal/palette.h"
#include "terminal/small_text.h"

namespace vexa::terminal {

enum class DirtyLevel : std::uint8_t { None, Partial, Full };

// A colour as cells refer to it: one of the two defaults, a palette index or an RGB value.
struct CellColor {
  enum class Kind : std::uint8_t { DefaultForeground, DefaultBackground, Indexed, Direct };
  Kind kind = Kind::DefaultForeground;
  std::uint8_t index = 0;    // Indexed
  std::uint32_t direct = 0;  // Direct, 0xRRGGBBAA
  friend bool operator==(const CellColor&, const CellColor&) = default;
};

// Cell style codes: 0 regular, 1 bold, 2 italic, 3 faint, 4 bold italic, 5 bold faint, 6 italic
// faint, 7 all three.
inline constexpr std::uint8_t kStyleRegular = 0;
// The style code of the engine's attribute bits (vt::attr).
[[nodiscard]] std::uint8_t cell_style_code(std::uint16_t attr_flags);

enum class Decoration : std::uint8_t {
  Underline = 0,
  DoubleUnderline = 1,
  CurlyUnderline = 2,
  DottedUnderline = 3,
  DashedUnderline = 4,
  StrikeThrough = 5,
};

// Cells [column, column + length) of a row with the same decoration.
struct DecorationRun {
  CellColor color;
  std::uint16_t column = 0;
  std::uint16_t length = 0;
  Decoration kind = Decoration::Underline;
  bool bold = false;  // palette colours 0..7 take their bright variants
  bool faint = false;
  friend bool operator==(const DecorationRun&, const DecorationRun&) = default;
};

// One cell that shows text: blank cells (no text, or one space) are not listed.
struct SnapshotCell {
  SmallText text;  // the grapheme cluster, UTF-8
  CellColor color;
  std::uint16_t column = 0;
  std::uint16_t width = 1;  // 2 for a wide character
  std::uint8_t style = kStyleRegular;
  friend bool operator==(const SnapshotCell&, const SnapshotCell&) = default;
};

// Cells [first, end) with a background other than the default.
struct BackgroundRun {
  CellColor color;
  std::uint16_t first = 0;
  std::uint16_t end = 0;
  friend bool operator==(const BackgroundRun&, const BackgroundRun&) = default;
};

struct SnapshotRow {
  std::uint16_t y = 0;  // row of the viewport
  std::vector<SnapshotCell> cells;
  std::vector<BackgroundRun> backgrounds;
  std::vector<DecorationRun> decorations;
};

enum class CursorVisual : std::uint8_t { Bar = 0, Block = 1, Underline = 2, HollowBlock = 3 };

struct SnapshotCursor {
  std::uint16_t x = 0;
  std::uint16_t y = 0;  // row of the viewport
  bool wide = false;
  CursorVisual visual = CursorVisual::Block;
  bool blinking = false;
  friend bool operator==(const SnapshotCursor&, const SnapshotCursor&) = default;
};

struct RenderSnapshot {
  Palette palette;
  std::optional<SnapshotCursor> cursor;  // none: hidden or outside the viewport
  std::uint32_t cursor_color = 0;        // 0xRRGGBBAA
  DirtyLevel dirty = DirtyLevel::None;
  std::vector<SnapshotRow> rows;  // only the changed ones at the partial level
};

}  // namespace vexa::terminal
