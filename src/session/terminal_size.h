// TerminalSize: the size of one terminal grid, as the terminal keeps it and a transport is told.
#pragma once

#include <cstdint>

namespace vexa::session {

// The cell size is what the terminal answers a program's size reports with; the pixel size is
// the area the grid is shown in, what a pty is told. Each is 0 where its holder does not know it.
struct TerminalSize {
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
  std::uint32_t cell_width = 0;
  std::uint32_t cell_height = 0;
  std::uint32_t pixel_width = 0;
  std::uint32_t pixel_height = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

}  // namespace vexa::session
