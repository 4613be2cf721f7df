// Operations on one session record: fitting its pane terminal to a new layout, clearing the
// screen around the prompt line, keeping its tracked target (the last status notice of its
// transport) and computing its tab's activity indicator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/session.h"
#include "base/clock.h"
#include "render/grid_layout.h"
#include "session/session_notice.h"

namespace vexa::app {

// What apply_layout did.
enum class LayoutChange : std::uint8_t {
  None = 0,     // nothing kept
  Moved = 1,    // position changed, layout kept
  Resized = 2,  // size or grid changed, layout kept, engine untouched
  Refit = 3,    // engine resized (and a live transport told)
};

// A terminal session with its engine.
inline bool is_terminal(const Session& session) {
  return session.kind == SessionKind::Terminal && session.terminal != nullptr;
}

bool has_selection(const Session& session);

// The session's terminal with its selection state, dirty mask and grid size; the session must
// have a terminal.
SelectionTarget selection_target(Session& session);

// With resize_terminals clear, a terminal with a transport keeps its engine size.
LayoutChange apply_layout(Session& session, const render::GridLayout& layout,
                          bool resize_terminals);

// The bytes that clear scrollback and screen but keep the cursor's line at the top, in the
// cursor's column.
std::string clear_screen_sequence(std::optional<std::pair<std::uint16_t, std::uint16_t>> cursor,
                                  std::uint16_t rows);
// Feeds them into the engine and asks the program to redraw.
void clear_session_screen(Session& session);

// How a notice relates to the tracked target.
inline constexpr std::int32_t kNoticeUnchanged = 1'000'000'000;
inline constexpr std::int32_t kNoticeClears = 1'000'000'001;
inline constexpr std::int32_t kNoticeDiffers = -1;
std::int32_t match_rank(const Session& session, const session::SessionNotice& notice);
// True when the tracked target changed.
bool update_tracked_target(Session& session, session::SessionNotice notice);

struct AttentionState {
  std::uint8_t indicator = 0;  // 0 idle, 1 busy, 2 needs attention
  bool changed = false;
};
// Busy while output is fresh or a progress report is running; needs attention once a long
// command or a progress report has ended. Stores the indicator.
AttentionState attention_state(Session& session, base::Instant now);
// The user looked at the session: an ended command or progress needs no more attention. True
// when there was one.
bool acknowledge_attention(Session& session);

// What offering a program's title did.
enum class TitleOutcome : std::uint8_t {
  Hidden = 0,     // taken, but the user's own name for the tab is shown instead
  Shown = 1,      // the tab's text changed
  Unchanged = 2,  // nothing visible: the same title, or held back by the throttle
};
// Titles are taken (set_title) at most every 200 ms; one arriving sooner waits as the pending
// title, which the title deadline applies.
TitleOutcome offer_title(Session& session, std::string_view title, base::Instant now);
// What a title that changed the record (or did not) did to the tab.
TitleOutcome title_outcome(const Session& session, bool changed);

// Takes the program's progress report, if it made one; true when what the tab shows of it
// changed. Error ends the work at once; a removal ends it unless it had failed or paused.
bool take_progress(Session& session, const std::optional<vt::Progress>& report,
                   base::Instant now);

// Follows the shell's prompt marks and the alternate screen after output: a command that comes
// back to the prompt after more than 3 whole seconds records its finish. True when the
// alternate-screen state or the activity indicator changed.
bool after_output(Session& session, base::Instant now);

}  // namespace vexa::app
