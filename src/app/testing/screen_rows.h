// The screen of a pane terminal as text, one string per row, for tests that watch a real
// program's output arrive.
#pragma once

#include <string>
#include <vector>

#include "terminal/terminal.h"

namespace vexa::app::testing {

inline std::vector<std::string> screen_rows(terminal::Terminal& terminal) {
  terminal.mark_dirty();
  auto snapshot = terminal.snapshot();
  std::vector<std::string> rows(terminal.size().rows);
  if (!snapshot) return rows;
  for (const terminal::SnapshotRow& row : snapshot->rows) {
    std::string& line = rows.at(row.y);
    for (const terminal::SnapshotCell& cell : row.cells) {
      if (line.size() < cell.column) line.resize(cell.column, ' ');
      line += cell.text.as_bytes();
    }
  }
  return rows;
}

}  // namespace vexa::app::testing
