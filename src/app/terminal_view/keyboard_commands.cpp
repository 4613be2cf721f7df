/*
 * Turns selection and scroll commands into changes of the active terminal. A selection key is
 * mapped to a direction and a unit, the anchor range is looked up, its end is moved over the grid
 * and the result becomes the selection; the view then scrolls just far enough to show the moved
 * end. Rows in these ranges count from the top of the scrollback, not of the view, so the
 * scrollbar's offset is added or compared wherever the two meet. Scroll commands drop the
 * selection first and then move the view.
 */
#include "app/terminal_view/keyboard_commands.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/model/session_ops.h"
#include "terminal/terminal.h"

namespace vexa::app {

namespace {

// Caps instead of wrapping: 4294967296 becomes 4294967295, where a plain cast would give row 0.
std::uint32_t saturate_u32(std::uint64_t value) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

struct SelectionCommand {
  SelectionDirection direction;
  SelectionUnit unit;
};

// The one table of selection keys: selection_key and keyboard_selection_command both ask it, so a
// key added here is known to both. Home and End appear twice and differ only in their unit.
std::optional<SelectionCommand> selection_command(CommandId command) {
  using D = SelectionDirection;
  using U = SelectionUnit;
  switch (command) {
    case CommandId::SelectionWordLeft:
      return SelectionCommand{D::Left, U::Word};
    case CommandId::SelectionWordRight:
      return SelectionCommand{D::Right, U::Word};
    case CommandId::SelectionBufferHome:
      return SelectionCommand{D::Home, U::Buffer};
    case CommandId::SelectionBufferEnd:
      return SelectionCommand{D::End, U::Buffer};
    case CommandId::SelectionLeft:
      return SelectionCommand{D::Left, U::Cell};
    case CommandId::SelectionRight:
      return SelectionCommand{D::Right, U::Cell};
    case CommandId::SelectionUp:
      return SelectionCommand{D::Up, U::Cell};
    case CommandId::SelectionDown:
      return SelectionCommand{D::Down, U::Cell};
    case CommandId::SelectionHome:
      return SelectionCommand{D::Home, U::Screen};
    case CommandId::SelectionEnd:
      return SelectionCommand{D::End, U::Screen};
    case CommandId::SelectionPageUp:
      return SelectionCommand{D::PageUp, U::Screen};
    case CommandId::SelectionPageDown:
      return SelectionCommand{D::PageDown, U::Screen};
    default:
      return std::nullopt;
  }
}

}  // namespace

bool keyboard_may_select(const Session& session) {
  // The kind is tested first because the other two tests dereference the terminal.
  return is_terminal(session) && !session.terminal->alternate_screen_active() &&
         !session.terminal->mouse_tracking();
}

std::optional<KeyboardSelectionRange> keyboard_selection_anchor(const Session& session) {
  if (!is_terminal(session)) return std::nullopt;
  // The stored range is returned unsorted: its end may lie before its start after moving up or
  // left. Rebuilding it from the selection below would sort the ends and make the wrong one move.
  if (session.selection.keyboard) return session.selection.keyboard;
  const terminal::Terminal& terminal = *session.terminal;
  const auto scrollbar = terminal.scrollbar();
  const auto selection = terminal.selection();
  if (!selection) {
    const auto cursor = cursor_cell(terminal);
    if (!cursor) return std::nullopt;
    // The cursor's row is counted within the view: row 5 with an offset of 100 is row 105. Start
    // and end are the same cell, so the range begins empty.
    const std::uint32_t row =
        saturate_u32(std::uint64_t{cursor->second} + (scrollbar ? scrollbar->offset : 0));
    return KeyboardSelectionRange{row, cursor->first, row, cursor->first};
  }
  // The earlier end anchors; the moving end goes one cell past the last selected one.
  terminal::ScreenPoint first = selection->start;
  terminal::ScreenPoint last = selection->end;
  if (last.row < first.row || (last.row == first.row && last.column < first.column)) {
    std::swap(first, last);
  }
  const std::uint16_t columns = terminal.size().columns;
  // Without a usable scrollbar the screen itself is the whole grid, and its last row is the limit.
  const std::uint32_t last_row = scrollbar && scrollbar->total > 0
                                     ? saturate_u32(scrollbar->total - 1)
                                     : std::uint32_t{terminal.size().rows} - 1;
  std::uint32_t row = last.row.value;
  std::uint16_t column = static_cast<std::uint16_t>(last.column.value + 1);
  // In 80 columns, a selection ending at column 79 gives column 80, which becomes column 0 of the
  // next row. On the last row there is no next one, so the end stays at 80, one past the edge.
  if (column >= columns && row < last_row) {
    ++row;
    column = 0;
  }
  return KeyboardSelectionRange{first.row.value, first.column.value, row, column};
}

bool selection_key(CommandId command) { return selection_command(command).has_value(); }

bool keyboard_selection_command(AppContext& context, CommandId command, bool pressed) {
  const std::optional<SelectionCommand> step = selection_command(command);
  if (!step) return false;
  Session& session = context.active_session();
  if (!keyboard_may_select(session)) return false;
  terminal::Terminal& terminal = *session.terminal;
  const auto scrollbar = terminal.scrollbar();
  // The row count is at least 1, so the point never moves over a grid without rows.
  const SelectionGrid grid{
      terminal.size().columns, terminal.size().rows,
      std::max<std::uint32_t>(
          scrollbar ? saturate_u32(scrollbar->total) : std::uint32_t{terminal.size().rows}, 1),
      scrollbar ? saturate_u32(scrollbar->offset) : 0};
  const auto anchor = keyboard_selection_anchor(session);
  if (!anchor) return false;
  // The release of a selection key and its repeats stay here while there is an anchor.
  if (!pressed) return true;
  const SelectionPoint moved =
      move_grid_point(TerminalSelectionCells(terminal), {anchor->end_row, anchor->end_column}, grid,
                      step->direction, step->unit);
  // Only the end has moved; the start is passed on unchanged, which lets the selection shrink and
  // flip over its anchor.
  select_terminal_range(selection_target(session),
                        {anchor->start_row, anchor->start_column, moved.row, moved.column});
  if (scrollbar) {
    const std::uint64_t top = scrollbar->offset;
    // With an offset of 100 and 24 visible rows the view spans 100 to 123: an end at row 125
    // scrolls down by 2, one at row 97 up by 3. Counting at least one visible row keeps the
    // subtraction from wrapping at offset 0.
    const std::uint64_t bottom = top + std::max<std::uint64_t>(scrollbar->visible, 1) - 1;
    if (moved.row < top) {
      scroll_terminal_by(selection_target(session), -static_cast<std::int64_t>(top - moved.row),
                         false, true);
    } else if (moved.row > bottom) {
      scroll_terminal_by(selection_target(session), static_cast<std::int64_t>(moved.row - bottom),
                         false, true);
    }
  }
  context.redraw(Redraw::noted());
  return true;
}

bool scroll_command(AppContext& context, CommandId command) {
  Session& session = context.active_session();
  if (!is_terminal(session)) return false;
  // Happens before the command is looked at, so the selection goes even when the view is already
  // at its end.
  clear_terminal_selection(selection_target(session), false);
  terminal::Terminal& terminal = *session.terminal;
  // Signed, so that -rows is a true negative delta for paging up.
  const std::int64_t rows = terminal.size().rows;
  switch (command) {
    case CommandId::ScrollPageUp:
      terminal.scroll_viewport(terminal::ScrollTarget::DeltaRows, -rows);
      break;
    case CommandId::ScrollPageDown:
      terminal.scroll_viewport(terminal::ScrollTarget::DeltaRows, rows);
      break;
    case CommandId::ScrollTop:
      terminal.scroll_viewport(terminal::ScrollTarget::Top);
      break;
    case CommandId::ScrollPromptUp:
      terminal.scroll_viewport(terminal::ScrollTarget::DeltaPrompts, -1);
      break;
    case CommandId::ScrollPromptDown:
      terminal.scroll_viewport(terminal::ScrollTarget::DeltaPrompts, 1);
      break;
    // Any command not named above scrolls to the bottom, so callers must pass scroll commands
    // only.
    default:
      terminal.scroll_viewport(terminal::ScrollTarget::Bottom);
      break;
  }
  session.dirty |= dirty::content | dirty::scrollbar;
  context.redraw(Redraw::noted());
  return true;
}

}  // namespace vexa::app
