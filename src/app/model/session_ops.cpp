/*
 * Keeps one session record in step with its engine, its transport and the clock. Callers pass the
 * current instant in, so nothing here reads a clock. after_output and take_progress record when
 * commands and progress reports begin or end, and attention_state turns those instants into the
 * indicator; take_progress does not do so itself, so the indicator follows at the next
 * attention_state call. last_output_at is only read here and must be set before after_output for
 * fresh output to count as busy.
 */
#include "app/model/session_ops.h"

#include <algorithm>

#include "app/model/session_titles.h"
#include "session/transport_session.h"
#include "terminal/terminal.h"

namespace vexa::app {

namespace {

constexpr base::Duration kBusyWindow{1, 500'000'000};
constexpr base::Duration kTitleInterval = base::Duration::from_millis(200);
// A command counts as long from four whole seconds on.
constexpr std::uint64_t kLongCommandSeconds = 4;
using ProgressState = vt::Progress::State;

// Leaves out x and y, so two layouts that differ only in position count as the same geometry.
bool same_geometry(const render::GridLayout& a, const render::GridLayout& b) {
  return a.columns == b.columns && a.rows == b.rows && a.cell_width == b.cell_width &&
         a.cell_height == b.cell_height && a.pad_left == b.pad_left && a.pad_top == b.pad_top &&
         a.pad_right == b.pad_right && a.pad_bottom == b.pad_bottom && a.baseline == b.baseline &&
         a.width == b.width && a.height == b.height;
}

// Width and height count here as well as in same_geometry, so a pane that changes size both moves
// and resizes.
bool moved(const render::GridLayout& a, const render::GridLayout& b) {
  return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
}

bool grid_differs(const render::GridLayout& a, const render::GridLayout& b) {
  return a.columns != b.columns || a.rows != b.rows || a.cell_width != b.cell_width ||
         a.cell_height != b.cell_height;
}

// Added in 32 bits and then capped: 65535 plus 2 stays 65535 instead of wrapping to 1.
std::uint16_t saturating_add(std::uint16_t value, std::uint16_t n) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{value} + n, 65'535));
}

}  // namespace

bool has_selection(const Session& session) {
  return is_terminal(session) && session.terminal->selection().has_value();
}

SelectionTarget selection_target(Session& session) {
  const auto size = session.terminal->size();
  return {*session.terminal, session.selection, session.dirty, size.columns, size.rows};
}

LayoutChange apply_layout(Session& session, const render::GridLayout& layout,
                          bool resize_terminals) {
  // Both comparisons need the old layout, so they come before any assignment to pane_layout.
  const bool pane_moved = moved(session.pane_layout, layout);
  const LayoutChange candidate =
      same_geometry(session.pane_layout, layout) ? LayoutChange::Moved : LayoutChange::Resized;
  // Goes by the session's kind, not by whether it has a transport. A session of another kind that
  // has an engine is resized even with resize_terminals clear.
  const bool live = session.kind == SessionKind::Terminal;
  if (live && !resize_terminals) {
    if (!grid_differs(session.pane_layout, layout) && !pane_moved) return LayoutChange::None;
    session.pane_layout = layout;
    return candidate;
  }
  if (session.terminal) {
    const session::TerminalSize size = session.terminal->size();
    // Measured against the engine's own size, not pane_layout, which may be ahead of it. If a
    // change from 80 to 100 columns was stored with resize_terminals clear, the same layout with
    // it set still finds 80 here and refits.
    if (size.columns != layout.columns || size.rows != layout.rows ||
        size.cell_width != layout.cell_width || size.cell_height != layout.cell_height) {
      if (!session.terminal->resize(base::ColCount(layout.columns), base::RowCount(layout.rows),
                                    layout.cell_width, layout.cell_height)) {
        // pane_layout keeps its old value and the transport is not told, so a later call with the
        // same layout tries the resize again.
        return LayoutChange::None;
      }
      session.pane_layout = layout;
      session.terminal->mark_dirty();
      if (live && session.transport) {
        session.transport->resize(layout.columns, layout.rows, layout.width, layout.height);
      }
      return LayoutChange::Refit;
    }
  }
  // Reached without an engine or with one that already fits. A new x alone gives Moved; new
  // padding alone gives Resized, although the pane did not move.
  if (!pane_moved && candidate == LayoutChange::Moved) return LayoutChange::None;
  session.pane_layout = layout;
  return candidate;
}

std::string clear_screen_sequence(std::optional<std::pair<std::uint16_t, std::uint16_t>> cursor,
                                  std::uint16_t rows) {
  const std::uint16_t column = cursor ? cursor->first : 0;
  const std::uint16_t row = cursor ? cursor->second : 0;
  std::string out = "\x1b[3J";
  // Needs at least one line below the cursor: row 22 of 24 has one, row 23 has none.
  if (rows >= row && rows - row >= 2) {
    out += "\x1b[" + std::to_string(saturating_add(row, 2)) + ";1H\x1b[J";
  }
  if (row != 0) out += "\x1b[H\x1b[" + std::to_string(row) + "M";
  out += "\x1b[1;" + std::to_string(saturating_add(column, 1)) + "H";
  return out;
}

// The bytes go to the engine and not to the program, which therefore has to be asked separately to
// redraw.
void clear_session_screen(Session& session) {
  if (!session.terminal) return;
  const std::string bytes =
      clear_screen_sequence(cursor_cell(*session.terminal), session.pane_layout.rows);
  session.terminal->feed(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (session.transport) session.transport->request_redraw();
}

std::int32_t match_rank(const Session& session, const session::SessionNotice& notice) {
  const auto& stored = session.tracked_target;
  // A clearing notice removes only a target of its own kind; one from another kind stays.
  if (notice.clear) {
    if (!stored) return kNoticeUnchanged;
    return stored->kind == notice.kind ? kNoticeClears : kNoticeUnchanged;
  }
  if (!stored || stored->kind != notice.kind || stored->tone != notice.tone ||
      stored->text != notice.text || stored->detail != notice.detail) {
    return kNoticeDiffers;
  }
  if (stored->progress == notice.progress) {
    // Equal content with a deadline still counts as different, so that update_tracked_target drops
    // the deadline and the notice stays.
    return session.tracked_target_deadline ? kNoticeDiffers : kNoticeUnchanged;
  }
  return kNoticeDiffers;
}

bool update_tracked_target(Session& session, session::SessionNotice notice) {
  const std::int32_t rank = match_rank(session, notice);
  if (rank == kNoticeUnchanged) return false;
  // The deadline belonged to the target being replaced or cleared. Whoever wants one for the new
  // notice must set it after this call.
  session.tracked_target_deadline.reset();
  if (rank == kNoticeClears) {
    session.tracked_target.reset();
    return true;
  }
  session.tracked_target = std::move(notice);
  return true;
}

AttentionState attention_state(Session& session, base::Instant now) {
  const bool running =
      session.progress && (session.progress->state == ProgressState::normal ||
                           session.progress->state == ProgressState::indeterminate);
  std::uint8_t indicator = 0;
  // Busy is tested first, so an ended command shows as 2 only once output has been quiet for
  // kBusyWindow. No output marks that moment, so the function must also be called as time passes.
  if (running || (session.last_output_at && now - *session.last_output_at < kBusyWindow)) {
    indicator = 1;
  } else if (session.command_finished_at || session.progress_ended_at) {
    indicator = 2;
  }
  const bool changed = indicator != session.activity;
  session.activity = indicator;
  // Moved only on a change, so the elapsed time counts from the start of the state rather than
  // from the last call.
  if (changed) session.activity_since = now;
  return {indicator, changed};
}

bool acknowledge_attention(Session& session) {
  if (!session.command_finished_at && !session.progress_ended_at) return false;
  session.command_finished_at.reset();
  session.progress_ended_at.reset();
  // A busy indicator is left alone, since fresh output or running progress still justifies it.
  if (session.activity == 2) session.activity = 0;
  return true;
}

TitleOutcome offer_title(Session& session, std::string_view title, base::Instant now) {
  std::string offered = title_text(title);
  if (offered == session.base_title) {
    // The program went back to the title already taken, so a different one still held back must
    // not be applied later.
    session.pending_title.reset();
    return TitleOutcome::Unchanged;
  }
  if (session.title_deadline && now < *session.title_deadline) {
    // Only the latest title is kept. With titles at 0, 50 and 120 ms, the first is taken and the
    // one from 120 replaces the one from 50 as pending.
    session.pending_title = std::move(offered);
    return TitleOutcome::Unchanged;
  }
  session.pending_title.reset();
  session.title_deadline = now + kTitleInterval;
  return title_outcome(session, set_title(session, offered));
}

TitleOutcome title_outcome(const Session& session, bool changed) {
  if (!changed) return TitleOutcome::Unchanged;
  return session.rename ? TitleOutcome::Hidden : TitleOutcome::Shown;
}

bool after_output(Session& session, base::Instant now) {
  const terminal::Terminal& terminal = *session.terminal;
  const bool at_prompt = terminal.cursor_at_prompt();
  session.prompt_seen = session.prompt_seen || at_prompt;
  // Without the shell's prompt marks there is nothing to time.
  if (session.prompt_seen && at_prompt != session.at_prompt) {
    // Runs only when the prompt state flips. The first prompt of a session has no command start
    // behind it and records no finish.
    if (at_prompt) {
      if (session.command_started_at &&
          (now - *session.command_started_at).seconds >= kLongCommandSeconds) {
        session.command_finished_at = now;
      }
      session.command_started_at.reset();
    } else {
      session.command_started_at = now;
      // A new command takes back the previous one's finish, so the indicator no longer asks for
      // attention on its account.
      session.command_finished_at.reset();
    }
  }
  session.at_prompt = at_prompt;
  const bool alternate = terminal.alternate_screen_active();
  const bool alternate_changed = alternate != session.alternate_screen;
  session.alternate_screen = alternate;
  // attention_state must stay the left operand: behind the other one it would be skipped whenever
  // the alternate screen changed, and the indicator would not be updated.
  return attention_state(session, now).changed || alternate_changed;
}

bool take_progress(Session& session, const std::optional<vt::Progress>& report,
                   base::Instant now) {
  if (!report) return false;
  // Copied because the removal branch still needs the old state after the reset.
  const std::optional<vt::Progress> old = session.progress;
  if (report->state == ProgressState::remove) {
    if (!old) return false;
    session.progress.reset();
    // A failed report recorded its end when the error arrived, and that instant is kept; a paused
    // one goes away without asking for attention.
    if (old->state != ProgressState::error && old->state != ProgressState::paused) {
      session.progress_ended_at = now;
    }
    return true;
  }
  // Compares the whole report, so a step from 40 to 41 percent counts as a change.
  if (old == report) return false;
  session.progress = report;
  if (report->state == ProgressState::normal || report->state == ProgressState::indeterminate) {
    session.progress_ended_at.reset();
  } else if (report->state == ProgressState::error) {
    session.progress_ended_at = now;
  }
  return true;
}

}  // namespace vexa::app
