// Terminal sessions without a transport for tests of the App's parts: an engine terminal in a
// pane of 8 x 16 pixel cells at the window's corner, a window state whose one dock holds such
// sessions, and the terminal's points.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "app/model/dock_tree.h"
#include "app/model/session.h"
#include "app/model/window_state.h"
#include "terminal/terminal.h"

namespace vexa::app::testing {

inline Session terminal_session(std::uint64_t id, std::uint16_t columns = 20,
                                std::uint16_t rows = 4) {
  Session session(SessionId{id});
  session.kind = SessionKind::Terminal;
  session.terminal = terminal::Terminal::create(base::ColCount(columns), base::RowCount(rows),
                                                terminal::TerminalColors{})
                         .value();
  render::GridLayout& pane = session.pane_layout;
  pane.cell_width = 8;
  pane.cell_height = 16;
  pane.columns = columns;
  pane.rows = rows;
  pane.width = 8u * columns;
  pane.height = 16u * rows;
  return session;
}

inline void feed(Session& session, std::string_view text) {
  session.terminal->feed({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// A cell counted from the top of the scrollback.
inline terminal::ScreenPoint screen_point(std::uint32_t row, std::uint16_t column) {
  return {base::Row(row), base::Col(column)};
}

// The middle of a cell of the session's pane, in window pixels.
inline std::pair<double, double> cell_centre(const Session& session, std::uint16_t row,
                                             std::uint16_t column) {
  const render::GridLayout& pane = session.pane_layout;
  return {pane.x + pane.pad_left + (column + 0.5) * pane.cell_width,
          pane.y + pane.pad_top + (row + 0.5) * pane.cell_height};
}

// One dock holding the sessions, the first active.
inline WindowState window_with(Session first) {
  WindowState state;
  state.dock_root = new_leaf_dock(std::move(first));
  return state;
}

}  // namespace vexa::app::testing
