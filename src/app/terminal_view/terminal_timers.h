// The deadlines of terminal sessions that the tick serves, and the pick of the earliest.
// SessionTimers: each collector walks every tab of every laid-out dock once; the tick serves
// those that passed with the session scoped, and sleeps until the earliest of the rest. The
// focus reports to the programs that asked for them go out here too.
#pragma once

#include <initializer_list>
#include <optional>

#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "base/clock.h"
#include "render/session_id.h"

namespace vexa::app {

// The earliest present instant; none when every candidate is absent.
std::optional<base::Instant> earliest_deadline(
    std::initializer_list<std::optional<base::Instant>> candidates);

class SessionTimers {
 public:
  // `commands`: a title that reaches the focused session goes up to the window's title.
  SessionTimers(AppContext& context, AppCommands& commands)
      : context_(context), commands_(commands) {}

  // Per-session deadlines of the laid-out sessions (background tabs count only where noted).
  [[nodiscard]] std::optional<base::Instant> earliest_sync_output_deadline() const;
  [[nodiscard]] std::optional<base::Instant> earliest_title_deadline() const;
  // Active tabs only.
  [[nodiscard]] std::optional<base::Instant> earliest_pane_deadline() const;
  [[nodiscard]] std::optional<base::Instant> earliest_blink_deadline() const;
  [[nodiscard]] std::optional<base::Instant> earliest_opening_deadline(base::Instant now) const;
  [[nodiscard]] std::optional<base::Instant> earliest_tracked_target_deadline() const;

  // Serves every session deadline that passed, each with its session scoped.
  void serve(base::Instant now);
  // Ends an overlong synchronized-output block of the scoped session; true when redrawn.
  bool end_sync_output();

  // Reports focus in or out to the session with that identity when its program asked for it.
  void report_focus_to_session(render::SessionId id, bool focused);
  // When the keyboard went from `before` to another session (a switch, a new tab, a close): the
  // one that lost it and the one that has it now hear so, where they asked for focus reports.
  void report_focus_change(render::SessionId before);
  // To the scoped session's program, when it asked for focus reports.
  void report_focus_to_terminal(bool focused);

 private:
  AppContext& context_;
  AppCommands& commands_;
};

}  // namespace vexa::app
