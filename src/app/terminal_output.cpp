// Output intake: each frame, every laid-out session gets up to the frame's batch budget of its
// queued output fed into its terminal, and what the terminal reported while reading it is acted
// on. A session whose budget ran out keeps its output queued for the next frame, so one flooding
// session cannot starve the others or the drawing.
#include <algorithm>
#include <vector>

#include "app/app.h"
#include "app/dock_layout.h"
#include "app/session_ops.h"
#include "base/fatal.h"

namespace vexa::app {

namespace {

constexpr base::Duration kSyncOutputHold = base::Duration::from_millis(1000);
constexpr base::Duration kInputQuiet = base::Duration::from_millis(1000);
constexpr base::Duration kBurstGap{1, 500'000'000};
constexpr std::size_t kTitleChars = 128;

std::string trim_blanks(const std::string& text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The first n characters of UTF-8 text.
std::string first_chars(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

bool at_bottom(const terminal::Terminal& terminal) {
  if (terminal.viewport_at_bottom()) return true;
  const auto bar = terminal.scrollbar();
  return bar && bar->offset + bar->visible >= bar->total;
}

}  // namespace

TerminalOutputReport App::pump_terminal_output(std::uint64_t budget) {
  TerminalOutputReport report;
  std::vector<SessionId> ended;
  for (auto& [path, index] :
       collect_dock_sessions(window_state_.dock_layout, window_state_.dock_root)) {
    DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
    if (leaf == nullptr) base::fatal("dock path missing");
    if (index >= leaf->sessions.size()) base::fatal("dock session missing");
    const bool active_in_dock = index == leaf->active;
    const bool focused = active_in_dock && path == window_state_.focused_path;
    const SessionScopeGuard scope =
        window_state_.scope_session(path, leaf->sessions[index].id, index);
    SessionOutputReport out = handle_terminal_output(budget, active_in_dock, focused);
    Session& session = window_state_.active_session_mut();
    if (!out.notices.empty()) {
      bool changed = false;
      for (transport::SessionNotice& notice : out.notices) {
        if (match_rank(session, notice) == kNoticeUnchanged) continue;
        changed |= update_tracked_target(session, std::move(notice));
      }
      if (changed && active_in_dock) {
        session.dirty |= dirty::cursor | dirty::tracked_target;
        frame_dirty_ |= dirty::content;
      }
    }
    if (out.mouse_shape_changed && active_in_dock && window_state_.cursor_shape == 0) {
      window_->set_cursor(cursor_for_terminal_shape(
          session.mouse_shape ? std::optional<uint8_t>(static_cast<uint8_t>(
                                    std::min<uint32_t>(*session.mouse_shape, 255)))
                              : std::nullopt));
    }
    if ((active_in_dock && (out.rendered || !out.notices.empty())) || out.title_changed) {
      report.redraw = true;
    }
    if (out.title_changed && focused) frame_dirty_ |= dirty::overlays;
    report.pending |= out.pending;
    if (out.finished) ended.push_back(session.id);
  }
  return report;
}

App::SessionOutputReport App::handle_terminal_output(std::uint64_t budget, bool active_in_dock,
                                                     bool focused) {
  Session& session = window_state_.active_session_mut();
  SessionOutputReport out;
  if (!session.transport || !session.terminal) return out;
  terminal::Terminal& terminal = *session.terminal;

  const bool at_end = at_bottom(terminal);
  const auto bar = terminal.scrollbar();
  const bool pinned = bar && (!at_end || terminal.selection().has_value());
  const bool focus_reporting = terminal.focus_reporting();
  const bool exited_before = session.transport->exited();

  const transport::PumpResult pumped = transport::pump_session_output(
      *session.transport, terminal,
      static_cast<std::uint32_t>(std::min<std::uint64_t>(budget, UINT32_MAX)));
  out.notices = pumped.notices;
  out.pending = pumped.more;
  out.finished = pumped.finished;

  // The program wants clipboard writes, which need the clipboard: dropped until there is one.
  (void)terminal.take_clipboard_write();

  if (!focus_reporting && terminal.focus_reporting()) {
    report_focus_to_terminal(focused && session_sees_window());
  }

  const base::Instant now = base::clock_now(clock_);
  if (!exited_before && session.transport->exited() && session.ssh && !session.ssh->ended_at) {
    session.ssh->ended_at = now;
  }
  const bool synchronized = terminal.synchronized_output();
  if (synchronized) {
    if (pumped.fed && !session.sync_output_deadline) {
      session.sync_output_deadline = now + kSyncOutputHold;
    }
  } else {
    session.sync_output_deadline.reset();
    if (pumped.fed && active_in_dock) {
      if (pinned && bar) {
        const auto after = terminal.scrollbar();
        if (after && after->offset != bar->offset) {
          terminal.scroll_viewport(terminal::ScrollTarget::ToRow,
                                   static_cast<std::int64_t>(bar->offset));
          session.dirty |= dirty::selection;
        }
      }
      if (terminal.selection()) session.dirty |= dirty::selection;
      session.dirty |= dirty::content | dirty::scrollbar;
      frame_dirty_ |= dirty::content;
    }
  }

  out.rendered = pumped.fed && !synchronized;
  if (out.rendered) {
    const auto input_at = session.transport->last_input_at();
    if (!input_at || now - *input_at >= kInputQuiet) {
      if (!session.last_output_at || now - *session.last_output_at >= kBurstGap) {
        session.burst_start = now;
      }
      session.last_output_at = now;
      attention_state(session, now);
    }
  }

  const std::optional<std::uint32_t> shape = terminal.requested_mouse_shape();
  out.mouse_shape_changed = shape != session.mouse_shape;
  session.mouse_shape = shape;

  const terminal::CallbackFlags flags = terminal.take_callback_flags();
  if (flags.title_changed && session.follows_program_title) {
    const std::string title = trim_blanks(terminal.title().value_or(session.title));
    if (title.empty()) {
      session.pending_title.reset();
      session.title_deadline.reset();
    } else {
      std::string offered = first_chars(title, kTitleChars);
      if (!session.launch_title && offered != session.title) {
        session.title = std::move(offered);
        out.title_changed = true;
      }
    }
  }
  if (flags.pwd_changed) session.working_directory = terminal.pwd();
  // Desktop notifications and the bell wait for the alert road; drained so they do not pile up.
  (void)terminal.take_desktop_notifications();
  (void)terminal.take_progress();
  return out;
}

bool App::session_sees_window() const {
  return window_active_ && !window_hidden_;
}

}  // namespace vexa::app
