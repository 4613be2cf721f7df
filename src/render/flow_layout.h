// Flowing interface text over lines of a width: the lines, the styled column ranges that the
// text table's emphasis marks (U+E000..U+E005, selectors U+E010 + k) ask for, and how each line
// began, so that a selection over flowed lines gives back the text with its spaces and breaks.
// Outside values put into such texts go through clean_chrome_controls first, which takes the
// mark characters out of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/chrome_text.h"

namespace vexa::render {

// Run styles: 0..3 a styled span, 4 emphasis, 5 strong.
inline constexpr std::uint8_t kRunEmphasis = 4;
inline constexpr std::uint8_t kRunStrong = 5;
inline constexpr std::uint8_t kRunNone = 255;

struct FlowRun {
  std::uint16_t start = 0;
  std::uint16_t end = 0;  // exclusive
  std::uint8_t style = kRunNone;
  friend bool operator==(const FlowRun&, const FlowRun&) = default;
};

// How a line began.
inline constexpr std::uint8_t kLineParagraph = 0;
inline constexpr std::uint8_t kLineAfterSpace = 1;  // the space at the break was removed
inline constexpr std::uint8_t kLineInWord = 2;

struct FlowLine {
  std::string text;
  std::vector<FlowRun> runs;
  std::uint8_t start_kind = kLineParagraph;
  friend bool operator==(const FlowLine&, const FlowLine&) = default;
};

// Lines of at most `width` columns (0 counts as 1); a cluster wider than the width takes a line
// of its own. Controls become U+FFFD. Without `marks` the mark characters are ordinary text.
[[nodiscard]] std::vector<FlowLine> flow_layout(std::string_view text, std::uint16_t width,
                                                bool break_anywhere, bool marks);

struct FlowShaped {
  std::vector<ChromeText> lines;
  std::vector<std::uint8_t> start_kinds;
  std::vector<std::vector<FlowRun>> runs;
};

// White space and controls collapse to single spaces within each line of the text; the lines
// are flowed at spaces and shaped, their cells styled by the runs.
[[nodiscard]] FlowShaped shape_flow_lines(ChromeTextShaper& shaper, std::string_view text,
                                          std::uint16_t width);
[[nodiscard]] std::vector<ChromeText> shape_flow_text(ChromeTextShaper& shaper,
                                                      std::string_view text, std::uint16_t width);

struct FlowPosition {
  std::uint64_t row = 0;
  std::uint16_t column = 0;
  friend auto operator<=>(const FlowPosition&, const FlowPosition&) = default;
};

// The text a selection over flowed lines covers, with the removed spaces and line feeds put
// back; the ends may come in either order, the far column is exclusive.
[[nodiscard]] std::string flow_text_with_selection(FlowPosition a, FlowPosition b,
                                                   const std::vector<std::string>& lines,
                                                   const std::vector<std::uint8_t>& kinds);

}  // namespace vexa::render
