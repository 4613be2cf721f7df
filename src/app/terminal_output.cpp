// Output intake: each frame, every laid-out session gets up to the frame's batch budget of its
// queued output fed into its terminal, and what the terminal reported while reading it is acted
// on. A session whose budget ran out keeps its output queued for the next frame, so one flooding
// session cannot starve the others or the drawing. While the window is seen, the unfocused
// sessions are also bounded in time, so a flood in one of them does not hold up the focused
// tab's frame.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/model/dock_layout.h"
#include "app/model/session_alerts.h"
#include "app/model/session_ops.h"
#include "base/fatal.h"
#include "base/product_name.h"
#include "render/chrome_text.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

// Counted from the first output fed in a synchronized update; later output in the same update does
// not extend it.
constexpr base::Duration kSyncOutputHold = base::Duration::from_millis(1000);
constexpr base::Duration kInputQuiet = base::Duration::from_millis(1000);
// A silence of 1.5 s ends a burst: output at 0 s, 1 s and 2 s is one burst that started at 0 s,
// and output at 3.5 s starts the next.
constexpr base::Duration kBurstGap{1, 500'000'000};

// Falls back to the scrollbar's numbers: offset 76 with 24 rows visible of 100 is the bottom.
// Without a scrollbar the answer is no.
bool at_bottom(const terminal::Terminal& terminal) {
  if (terminal.viewport_at_bottom()) return true;
  const auto bar = terminal.scrollbar();
  return bar && bar->offset + bar->visible >= bar->total;
}

}  // namespace

// Feeds the laid-out sessions one after another, each with its own budget, and gathers what the
// frame must do. Without a share no session is bounded in time; pending is set when at least one
// session still has output queued.
TerminalOutputReport AppCore::pump_terminal_output(std::uint64_t budget,
                                                   std::optional<base::Duration> share,
                                                   bool focused_only) {
  TerminalOutputReport report;
  const auto sessions =
      collect_dock_sessions(f().window_state_.dock_layout, f().window_state_.dock_root);
  // Each unfocused session may run until its part of the share has passed since the first
  // began; time one leaves unused goes to the next.
  const base::Instant start = base::clock_now(f().clock_);
  // Both tests are needed: every pane has an active tab, but only the one in the focused pane is
  // the focused session.
  const auto is_focused = [&](const DockPath& path, std::size_t index) {
    const DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, path);
    return leaf != nullptr && index == leaf->active && path == f().window_state_.focused_path;
  };
  // Counted only for a share: the focused tab's feeding between frames runs on every wake.
  const auto others = share ? static_cast<std::uint64_t>(std::ranges::count_if(
                                  sessions, [&](const auto& entry) { return !is_focused(entry.first, entry.second); }))
                            : std::uint64_t{0};
  std::uint64_t other = 0;
  bool started = false;
  for (auto& [path, index] : sessions) {
    DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, path);
    if (leaf == nullptr) base::fatal("dock path missing");
    if (index >= leaf->sessions.size()) base::fatal("dock session missing");
    const bool active_in_dock = index == leaf->active;
    const bool focused = is_focused(path, index);
    if (focused_only && !focused) continue;
    std::optional<base::Instant> until;
    if (share && !focused) {
      const std::uint64_t nanos = share->seconds * base::kNanosPerSecond + share->nanos;
      // The deadlines are spread from the common start: a 6 ms share over three sessions gives 2,
      // 4 and 6 ms, so if the first is done after 1 ms the second may run until 4. The divisor is
      // not zero here, as this session was itself counted.
      until = start + base::Duration::from_nanos(nanos * ++other / others);
    }
    // Makes this the active session for the rest of the pass, since the methods called below look
    // it up through active_session_mut().
    const SessionScopeGuard scope =
        f().window_state_.scope_session(path, leaf->sessions[index].id, index);
    SessionOutputReport out = handle_terminal_output(budget, active_in_dock, focused, until);
    Session& session = f().window_state_.active_session_mut();
    if (!out.notices.empty()) {
      bool changed = false;
      // The notices are moved from one by one, but the vector keeps its size, so the emptiness
      // test further down still holds.
      for (session::SessionNotice& notice : out.notices) {
        if (notice.program) f().containers_.tab_shell_started(session, *notice.program);
        if (match_rank(session, notice) == kNoticeUnchanged) continue;
        // The |= evaluates its right side even when changed is already true, so no notice is
        // skipped.
        changed |= update_tracked_target(session, std::move(notice));
      }
      if (changed && active_in_dock) {
        session.dirty |= dirty::cursor | dirty::tracked_target;
        f().frame_dirty_ |= dirty::content;
      }
    }
    if (out.mouse_shape_changed && active_in_dock && f().window_state_.cursor_shape == 0) {
      // Capped before the narrowing cast: a shape of 300 becomes 255, where a bare cast would wrap
      // it to 44.
      f().window_->set_cursor(cursor_for_terminal_shape(
          session.mouse_shape ? std::optional<uint8_t>(static_cast<uint8_t>(
                                    std::min<uint32_t>(*session.mouse_shape, 255)))
                              : std::nullopt));
    }
    const bool title_seen = out.title != TitleOutcome::Unchanged;
    // Plain output in a background tab asks for no redraw; a title, an unseen mark or a change to
    // the tab does, even when its text is not on show.
    if ((active_in_dock && (out.rendered || !out.notices.empty())) || title_seen ||
        out.unseen_changed || out.tab_changed) {
      report.redraw = true;
    }
    if (title_seen && focused) f().frame_dirty_ |= dirty::overlays;
    if (title_seen && !f().toasts_.state().list.empty()) redraw(Redraw::layer(kToastLayer));
    // The first title shown by a focused session sets the flag without which update_title() does
    // nothing.
    if (out.title == TitleOutcome::Shown && focused) {
      f().window_titled_ = true;
      update_title();
    }
    report.pending |= out.pending;
    started |= out.started;
  }
  if (started) refresh_cursor();
  return report;
}

// Works on the scoped session in three stages: notes the state before the feed, pumps the output,
// then collects what the terminal gathered meanwhile. A session without a transport or a terminal
// gives an empty report.
AppCore::SessionOutputReport AppCore::handle_terminal_output(std::uint64_t budget,
                                                             bool active_in_dock, bool focused,
                                                             std::optional<base::Instant> until) {
  Session& session = f().window_state_.active_session_mut();
  SessionOutputReport out;
  if (!session.transport || !session.terminal) return out;
  terminal::Terminal& terminal = *session.terminal;

  // These values have to be read before the pump, which can change them all; the code below
  // compares old with new.
  const bool was_running = !session.transport->exited();
  const bool at_end = at_bottom(terminal);
  const auto bar = terminal.scrollbar();
  // The view is held in place when the user has scrolled back or has a selection, so new output
  // does not carry the text away.
  const bool pinned = bar && (!at_end || terminal.selection().has_value());
  const bool focus_reporting = terminal.focus_reporting();

  // The budget is capped, not cut: 2^32 would turn into 0 in a bare cast and feed nothing.
  const session::PumpResult pumped = session::pump_session_output(
      *session.transport, terminal,
      static_cast<std::uint32_t>(std::min<std::uint64_t>(budget, UINT32_MAX)),
      until ? std::optional<session::PumpDeadline>({&f().clock_, *until}) : std::nullopt);
  out.notices = pumped.notices;
  out.pending = pumped.more;

  if (std::optional<std::string> text = terminal.take_clipboard_write(); text && f().clipboard_) {
    f().clipboard_->write_text(*text);
  }
  take_clipboard_reads(session);

  // Only a switch from off to on within this feed reports at once, so the program learns the
  // current focus without waiting for a change.
  if (!focus_reporting && terminal.focus_reporting()) {
    f().timers_.report_focus_to_terminal(focused && session_sees_window());
  }

  const base::Instant now = base::clock_now(f().clock_);
  f().heap_return_.fed(pumped.fed_bytes, now);
  if (pumped.connected && session.ssh) session.ssh->connected_at = now;
  // Needs the step from running to exited within this feed and no earlier end time, so the time is
  // recorded once.
  if (was_running && session.transport->exited() && session.ssh && !session.ssh->ended_at) {
    session.ssh->ended_at = now;
  }
  const bool synchronized = terminal.synchronized_output();
  // During a synchronized update the content is not marked dirty, which keeps a half-drawn screen
  // from being shown.
  if (synchronized) {
    if (pumped.fed && !session.sync_output_deadline) {
      session.sync_output_deadline = now + kSyncOutputHold;
    }
  } else {
    session.sync_output_deadline.reset();
    if (pumped.fed && active_in_dock) {
      if (pinned && bar) {
        const auto after = terminal.scrollbar();
        // If the offset was 50 and the feed moved it to 53, the view is put back to row 50.
        if (after && after->offset != bar->offset) {
          terminal.scroll_viewport(terminal::ScrollTarget::ToRow,
                                   static_cast<std::int64_t>(bar->offset));
          session.dirty |= dirty::selection;
        }
      }
      if (terminal.selection()) session.dirty |= dirty::selection;
      session.dirty |= dirty::content | dirty::scrollbar;
      f().frame_dirty_ |= dirty::content;
    }
  }

  // The program's first output, or its end, is when it has started: the busy arrow goes.
  if (!session.started && (pumped.fed || session.transport->exited())) {
    session.started = true;
    out.started = true;
  }
  out.rendered = pumped.fed && !synchronized;
  // Noted during a synchronized update too, unlike the activity below, which waits for output that
  // is rendered.
  if (pumped.fed) f().focus_list_.note_preview_output(session.id, now);
  if (out.rendered) {
    const auto input_at = session.transport->last_input_at();
    // Output right after typing is the echo, not activity of its own.
    if (!input_at || now - *input_at >= kInputQuiet) {
      // The gap is measured against the previous output, so this test must come before
      // last_output_at is overwritten.
      if (!session.last_output_at || now - *session.last_output_at >= kBurstGap) {
        session.burst_start = now;
      }
      session.last_output_at = now;
      attention_state(session, now);
    }
    // Runs for echoed typing as well; only the burst times and the attention state leave that out.
    out.tab_changed |= after_output(session, now);
  }

  const std::optional<std::uint32_t> shape = terminal.requested_mouse_shape();
  out.mouse_shape_changed = shape != session.mouse_shape;
  session.mouse_shape = shape;

  // Taking the flags clears them, so each has to be handled in this pass.
  const terminal::CallbackFlags flags = terminal.take_callback_flags();
  if (flags.title_changed && session.kind == SessionKind::Terminal) {
    // The binding answers none for a blank title.
    if (const std::optional<std::string> title = terminal.title()) {
      out.title = offer_title(session, *title, now);
    } else {
      // A title still waiting for its deadline is withdrawn, or it would appear after the program
      // had blanked it.
      session.pending_title.reset();
      session.title_deadline.reset();
    }
  }
  if (flags.pwd_changed) session.working_directory = terminal.pwd();

  if (flags.kitty_notification_completed) {
    dismiss_session_alert_toasts(session.id, now);
    // The toasts are forgotten first in either case; in desktop mode the platform is asked to
    // remove them even if none were remembered.
    if (f().alerts_.forget_toasts(session.id) || f().window_state_.desktop_mode) {
      f().platform_->remove_session_toasts(session.id.value);
    }
  }
  out.unseen_changed = take_session_alerts(flags.bell, terminal.take_desktop_notifications(),
                                           active_in_dock, focused, now);

  // Both sides mean "running", so they differ exactly when the transport's state flipped during
  // this feed.
  if (was_running != !session.transport->exited()) out.tab_changed = true;
  if (take_progress(session, terminal.take_progress(), now)) {
    attention_state(session, now);
    out.tab_changed = true;
  }
  return out;
}

// Collects the facts, lets decide_alert() choose and carries the choice out. The result says
// whether the unseen mark was set or cleared, not whether an alert was raised.
bool AppCore::take_session_alerts(bool bell,
                                  std::vector<terminal::DesktopNotification> notifications,
                                  bool active_in_dock, bool focused, base::Instant now) {
  Session& session = f().window_state_.active_session_mut();
  const SessionId id = session.id;
  const bool sees_window = session_sees_window();
  // True for the active tab of any pane in a seen window, focused or not.
  const bool sees_session = sees_window && active_in_dock;
  if (sees_session && f().alerts_.forget_toasts(id)) f().platform_->remove_session_toasts(id.value);

  const bool notified = !notifications.empty();
  AlertFacts known;
  known.notified = notified;
  known.bell = bell;
  known.desktop = f().window_state_.desktop_mode;
  known.sees_window = sees_window;
  known.sees_session = sees_session;
  known.muted = session.muted;
  known.notice_waiting = session.pending_alert.has_value();
  known.notifications_when_away = f().settings_.notifications_enabled;
  const AlertFacts facts = f().alerts_.recall(id, now, known);
  if (const std::optional<AlertChoice> choice = decide_alert(facts)) {
    if (choice->is_new) f().alerts_.alerted(id, now);
    const NotificationSummary summary = summarize_notifications(notifications);
    const bool raised =
        choice->in_app_toast && raise_alert_toast(id, std::nullopt, summary.common_title,
                                                  summary.joined, choice->is_new, now);
    const bool shown = choice->system_toast || raised;
    if (summary.joined) {
      // The first waiting alert's time is kept while its text is replaced: notices at 10 s and 25
      // s leave the second text with the time 10 s.
      const base::Instant since = session.pending_alert ? session.pending_alert->at : now;
      session.pending_alert = Session::PendingAlert{*summary.joined, since, shown};
    }
    if (choice->bell) ring_session_bell(now);
    if (choice->system_toast) {
      f().platform_->show_toast(alert_toast(session.display_title, summary, id.value));
      f().alerts_.toast_shown(id);
    }
  }

  // Only focus clears the mark, so a pane that is visible but unfocused keeps it. The exchange
  // returns true only if there was a mark to clear.
  if (focused && sees_window) {
    return std::exchange(session.unseen_at, std::nullopt).has_value();
  }
  // An existing mark keeps its first time, and a repeated bell then reports no change.
  if ((notified || bell) && !session.unseen_at) {
    session.unseen_at = now;
    return true;
  }
  return false;
}

void AppCore::ring_session_bell(base::Instant now) {
  const bool sound = f().settings_.bell_sound;
  const bool vibration = f().settings_.bell_vibration;
  // With both off, bell_due() is not asked at all.
  if (!sound && !vibration) return;
  if (f().alerts_.bell_due(now, vibration)) ring_bell(sound, vibration);
}

// Leaves the window's title alone until a session's title has been shown; after that a blank one
// falls back to the product name.
void AppCore::update_title() {
  if (!f().window_titled_) return;
  const DockLeaf& leaf = f().window_state_.focused_leaf();
  // Cleaned as the tab band cleans it, so a program cannot reorder the window manager's title.
  const std::string cleaned =
      leaf.active < leaf.sessions.size()
          ? render::clean_chrome_controls(leaf.sessions[leaf.active].display_title)
          : std::string();
  // The trimmed title is a view into cleaned, which therefore has to live until the title is set.
  const std::string_view title = unicode::trim_white_space(cleaned);
  if (title.empty()) {
    f().window_->set_title(base::kProductName);
  } else {
    f().window_->set_title(std::string(base::kProductName) + " - " + std::string(title));
  }
}

bool AppCore::session_sees_window() const {
  // On the desktop an active window counts as seen even while the system reports it hidden.
  return f().window_state_.window_active &&
         (f().window_state_.desktop_mode || !f().window_state_.window_hidden);
}

}  // namespace vexa::app
