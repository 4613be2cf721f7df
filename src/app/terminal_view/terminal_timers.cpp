/*
 * Collects the deadlines kept in each session, serves those that have passed and sends focus
 * reports. The earliest_* methods only read, each folding one deadline over the laid-out tabs.
 * serve() lists the tabs first, then scopes them one at a time, so that helpers working on the
 * active session, such as end_sync_output() and report_focus_to_terminal(), reach the intended
 * tab. Those helpers therefore need the right session scoped before they are called.
 */
#include "app/terminal_view/terminal_timers.h"
#include "app/model/app_command.h"
#include "app/model/window_state.h"
#include "app/model/window_handle.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/model/dock_layout.h"
#include "app/model/session_ops.h"
#include "app/model/session_titles.h"
#include "base/fatal.h"
#include "session/transport_session.h"
#include "terminal/terminal.h"

namespace vexa::app {

namespace {

// The time between two toggles of the cursor, so a full on and off cycle takes 1200 ms.
constexpr base::Duration kBlinkPeriod = base::Duration::from_millis(600);

// An absent candidate leaves the result as it is, so "no deadline" never counts as early.
void fold(std::optional<base::Instant>& earliest, const std::optional<base::Instant>& candidate) {
  if (candidate && (!earliest || *candidate < *earliest)) earliest = candidate;
}

// Every session of every laid-out dock, with whether it is its dock's active tab.
template <class Visit>
void for_each_laid_out(const WindowState& state, Visit&& visit) {
  for (const auto& [path, index] : collect_dock_sessions(state.dock_layout, state.dock_root)) {
    const DockLeaf* leaf = leaf_at_path(state.dock_root, path);
    // Paths and indices were just collected from this same tree, so a miss means the layout
    // contradicts itself, and going on would read a wrong or missing session.
    if (leaf == nullptr) base::fatal("dock path missing");
    if (index >= leaf->sessions.size()) base::fatal("dock session missing");
    visit(path, index, leaf->sessions[index], index == leaf->active);
  }
}

// The earliest of one deadline over every laid-out tab; `pick` gives a tab's deadline, told
// whether the tab is its dock's active one.
template <class Pick>
std::optional<base::Instant> earliest_laid_out(const WindowState& state, Pick&& pick) {
  std::optional<base::Instant> earliest;
  for_each_laid_out(state, [&](const DockPath&, std::size_t, const Session& s, bool active) {
    fold(earliest, pick(s, active));
  });
  return earliest;
}

}  // namespace

std::optional<base::Instant> earliest_deadline(
    std::initializer_list<std::optional<base::Instant>> candidates) {
  std::optional<base::Instant> earliest;
  for (const auto& candidate : candidates) fold(earliest, candidate);
  return earliest;
}

std::optional<base::Instant> SessionTimers::earliest_sync_output_deadline() const {
  return earliest_laid_out(context_.window_state(),
                           [](const Session& s, bool) { return s.sync_output_deadline; });
}

std::optional<base::Instant> SessionTimers::earliest_title_deadline() const {
  return earliest_laid_out(context_.window_state(),
                           [](const Session& s, bool) { return s.title_deadline; });
}

std::optional<base::Instant> SessionTimers::earliest_pane_deadline() const {
  // An animation in a background tab does not wake the application.
  return earliest_laid_out(context_.window_state(), [](const Session& s, bool active) {
    return active ? s.animation_deadline : std::nullopt;
  });
}

std::optional<base::Instant> SessionTimers::earliest_tracked_target_deadline() const {
  return earliest_laid_out(context_.window_state(), [](const Session& s, bool) {
    // A deadline without a target does not count here, though serve() still clears it once it
    // passes.
    return s.tracked_target ? s.tracked_target_deadline : std::nullopt;
  });
}

std::optional<base::Instant> SessionTimers::earliest_opening_deadline(base::Instant now) const {
  // A passed opening deadline has nothing left to wake for.
  return earliest_laid_out(context_.window_state(), [now](const Session& s, bool) {
    // The comparison is strict, so a deadline equal to now is already left out. serve() does not
    // clear this deadline, so counting a passed one would keep giving the caller an instant that
    // is already due.
    return s.transport && s.opening_deadline && *s.opening_deadline > now ? s.opening_deadline
                                                                          : std::nullopt;
  });
}

std::optional<base::Instant> SessionTimers::earliest_blink_deadline() const {
  return earliest_laid_out(context_.window_state(), [](const Session& s, bool active) {
    return active ? s.blink_deadline : std::nullopt;
  });
}

bool SessionTimers::end_sync_output() {
  Session& session = context_.active_session();
  // Cleared before the early return, so a session without a terminal, or one whose mode did not
  // change, does not stay due on every tick.
  session.sync_output_deadline.reset();
  if (!session.terminal || !session.terminal->set_synchronized_output(false)) return false;
  session.terminal->mark_dirty();
  session.dirty |= dirty::content;
  if (session.terminal->selection()) session.dirty |= dirty::selection;
  context_.redraw(Redraw::noted());
  return true;
}

void SessionTimers::serve(base::Instant now) {
  WindowState& state = context_.window_state();
  bool redraw = false;
  // Entries hold copies of path, index and id, not references to sessions, so nothing here points
  // into the dock tree while the loop below changes state.
  std::vector<std::tuple<DockPath, std::size_t, SessionId, bool>> entries;
  for_each_laid_out(state, [&](const DockPath& path, std::size_t index, const Session& s,
                               bool active) { entries.emplace_back(path, index, s.id, active); });
  for (const auto& [path, index, id, active] : entries) {
    // Until the guard ends with this iteration, active_session_mut() and the helpers called below
    // work on this tab. The flag `active` still tells whether it is its dock's visible tab.
    const SessionScopeGuard scope = state.scope_session(path, id, index);
    Session& session = state.active_session_mut();
    if (session.sync_output_deadline && *session.sync_output_deadline <= now) {
      // The block is ended for a background tab too; only a visible one adds to the redraw request
      // below.
      if (end_sync_output() && active) redraw = true;
    }
    if (session.title_deadline && *session.title_deadline <= now) {
      session.title_deadline.reset();
      // The pending title is moved out as it is applied, so it cannot be applied twice. A deadline
      // with no pending title counts as Unchanged.
      const TitleOutcome outcome =
          session.pending_title
              ? title_outcome(session,
                              set_title(session, *std::exchange(session.pending_title, {})))
              : TitleOutcome::Unchanged;
      // The last title of a burst reaches the window too.
      if (outcome == TitleOutcome::Shown && active && path == state.focused_path) {
        commands_.send(AppCommand::TitleWindow{});
      }
      if (outcome != TitleOutcome::Unchanged) redraw = true;
    }
    // A background tab keeps its passed deadline, which is served on the first tick after the tab
    // becomes active. earliest_pane_deadline() skips it meanwhile, so it causes no wakeups.
    if (active && session.animation_deadline && *session.animation_deadline <= now) {
      session.animation_deadline.reset();
      session.dirty |= dirty::content;
      redraw = true;
    }
    if (session.tracked_target_deadline && *session.tracked_target_deadline <= now) {
      session.tracked_target.reset();
      session.tracked_target_deadline.reset();
      session.dirty |= dirty::tracked_target;
    }
    if (active && session.blink_deadline && *session.blink_deadline <= now) {
      session.blink_on = !session.blink_on;
      // Counted from now, not from the old deadline, so a late tick toggles once instead of
      // catching up. With a deadline at 1000 ms served at 2500 ms, the next is 3100 ms.
      session.blink_deadline = now + kBlinkPeriod;
      session.dirty |= dirty::cursor;
      redraw = true;
    }
  }
  // One request covers all the sessions served in this pass.
  if (redraw) context_.window().request_redraw();
}

void SessionTimers::report_focus_to_session(SessionId id, bool focused) {
  WindowState& state = context_.window_state();
  for (const auto& [path, index] : collect_dock_sessions(state.dock_layout, state.dock_root)) {
    const DockLeaf* leaf = leaf_at_path(state.dock_root, path);
    if (leaf == nullptr) base::fatal("dock path missing");
    // A stale index is skipped here rather than fatal, and an id found in no dock ends the loop
    // with nothing sent.
    if (index >= leaf->sessions.size() || leaf->sessions[index].id != id) continue;
    const SessionScopeGuard scope = state.scope_session(path, id, index);
    report_focus_to_terminal(focused);
    return;
  }
}

void SessionTimers::report_focus_change(SessionId before) {
  const SessionId after = context_.window_state().active_session().id;
  // Nothing is reported while the window is inactive or when the same session keeps the keyboard.
  if (!context_.window_state().window_active || before == after) return;
  // The loss goes out before the gain. If `before` has been closed, the lookup finds no session
  // and only the new one hears.
  report_focus_to_session(before, false);
  report_focus_to_session(after, true);
}

void SessionTimers::report_focus_to_terminal(bool focused) {
  Session& session = context_.active_session();
  if (!session.terminal || !session.transport || !session.terminal->focus_reporting()) return;
  const std::string report = session.terminal->encode_focus(focused);
  // An empty encoding means there is nothing to tell the program, so no empty input is sent.
  if (report.empty()) return;
  session.transport->send_input(session::Bytes(report.begin(), report.end()),
                                base::clock_now(context_.clock()));
}

}  // namespace vexa::app
