// The status line of a session: the first condition that holds names the state, then its
// elapsed time, mute mark, notice and progress.
#include "app/model/session_status.h"

#include <algorithm>

#include "app/model/transfer_texts.h"
#include "base/links.h"
#include "base/text.h"
#include "session/transport_session.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

using base::TextId;

// While plain is set, since is ignored. A timed state may still have no start, and then shows its
// word alone.
struct State {
  TextId text = TextId::StateIdle;
  std::uint8_t tone = status_tone::kQuiet;
  bool plain = true;  // no elapsed part
  std::optional<base::Instant> since;
};

// A state without an elapsed part, and one counted from an instant.
State plain(TextId text, std::uint8_t tone) { return {text, tone, true, std::nullopt}; }
State timed(TextId text, std::uint8_t tone, std::optional<base::Instant> since) { return {text, tone, false, since}; }

bool failure(const session::SessionNotice& notice) { return notice.tone == session::NoticeTone::Failure; }

// An ssh session that has neither connected nor ended yet. Its transport may have exited all the
// same, so callers check exited as well.
bool connecting(const Session& s) { return s.is_ssh && s.ssh && !s.ssh->connected_at && !s.ssh->ended_at; }

// A session without a transport does not count as exited.
bool exited(const Session& s) { return s.transport != nullptr && s.transport->exited(); }

std::optional<base::Instant> earlier(std::optional<base::Instant> a, std::optional<base::Instant> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

State state_of(const Session& s) {
  // Tested ahead of the exit, so a session whose transport failed and then exited reads as failed
  // and not merely as exited.
  if (s.tracked_target && failure(*s.tracked_target)) return plain(TextId::StateFailed, status_tone::kFailed);
  if (connecting(s)) {
    return exited(s) ? plain(TextId::StateExited, status_tone::kQuiet) : plain(TextId::StateConnecting, status_tone::kActive);
  }
  if (exited(s)) return plain(TextId::StateExited, status_tone::kQuiet);
  // Comes before the alert and the activity, so until the first output the session reads as
  // starting whatever else is set.
  if (!s.last_output_at) return plain(TextId::StateStarting, status_tone::kQuiet);
  if (s.pending_alert) return timed(TextId::SummaryAlert, status_tone::kWants, s.pending_alert->at);
  switch (s.activity) {
    case 1: return timed(TextId::SummaryWorking, status_tone::kActive, session_status_since(s));
    case 2: return timed(TextId::SummaryDone, status_tone::kWants, session_status_since(s));
    default: break;
  }
  // A command that left the prompt and still runs on the main screen.
  if (!s.at_prompt && s.command_started_at && !s.alternate_screen) {
    // A command that has been silent past the busy window has activity 0 and arrives here, counted
    // from its own start. On the alternate screen it reads as idle instead.
    return timed(TextId::StateRunning, status_tone::kActive, s.command_started_at);
  }
  return timed(TextId::StateIdle, status_tone::kQuiet, session_status_since(s));
}

std::string with_detail(std::string state, std::string_view detail) {
  return base::text_format(TextId::StateWithDetail, {{"state", std::move(state)}, {"detail", std::string(detail)}});
}

// A state word, its elapsed time when it has a start, and the mute mark.
std::string status_words(std::string state, std::optional<base::Instant> since, bool muted, base::Instant now) {
  // An empty state takes no elapsed time even when since is set; what remains is the mute mark
  // alone or an empty string.
  if (!state.empty() && since) {
    state += ' ';
    state += format_elapsed((now - *since).seconds);  // a later instant counts as 0
  }
  if (!muted) return state;
  if (state.empty()) return base::text_string(TextId::SummaryMuted);
  return with_detail(std::move(state), base::text(TextId::SummaryMuted));
}

std::optional<SessionSummary::Progress> progress_of(const std::optional<vt::Progress>& progress) {
  if (!progress) return std::nullopt;
  // The 0 below only fills the field when no percentage came; known tells it apart from a real 0.
  const bool known = progress->percent.has_value();
  const std::uint8_t percent = progress->percent.value_or(0);
  switch (progress->state) {
    case vt::Progress::State::normal:
      // Normal progress without a percentage has nothing to show, while error and paused still
      // have their state word. Indeterminate progress falls to the default and shows nothing
      // either.
      if (!known) return std::nullopt;
      return SessionSummary::Progress{percent_label(percent), true, percent, status_tone::kActive};
    case vt::Progress::State::error:
      return SessionSummary::Progress{state_detail_label(TextId::StateFailed, known, percent), known, percent,
                                      status_tone::kFailed};
    case vt::Progress::State::paused:
      return SessionSummary::Progress{state_detail_label(TextId::StatePaused, known, percent), known, percent,
                                      status_tone::kWants};
    default: return std::nullopt;
  }
}

}  // namespace

std::string percent_label(std::uint8_t percent) {
  return base::text_format(TextId::Percent, {{"percent", std::to_string(percent)}});
}

std::string state_detail_label(TextId state, bool percent_known, std::uint8_t percent) {
  std::string text(base::text(state));
  return percent_known ? with_detail(std::move(text), percent_label(percent)) : text;
}

std::optional<base::Instant> session_status_since(const Session& s) {
  // For an indicator of 2 the earliest sign counts: done since 30 with an alert at 12 gives 12.
  // The command's finish stands in only when activity_since is missing.
  if (s.activity != 2) return s.activity_since;
  const std::optional<base::Instant> done = s.activity_since ? s.activity_since : s.command_finished_at;
  return earlier(done, s.pending_alert ? std::optional(s.pending_alert->at) : std::nullopt);
}

// Several flags may be set at once and the first match wins: a question, a failure, an alert, then
// the activity.
std::string session_status_text(const SessionRowStatus& row, base::Instant now) {
  std::optional<base::Instant> since = row.since;
  TextId word = TextId::SummaryWorking;
  if (row.asks) {
    word = TextId::SummaryAsks;
  } else if (row.failed) {
    word = TextId::StateFailed;
  } else if (row.alert) {
    word = TextId::SummaryAlert;
  } else if (row.activity == 2) {
    word = TextId::SummaryDone;
  } else if (row.activity == 1) {
    // Working shows no elapsed time, which is why session_status_changes_at gives nothing for
    // activity 1. The two must be changed together.
    since.reset();
  } else {
    return status_words({}, std::nullopt, row.muted, now);
  }
  return status_words(base::text_string(word), since, row.muted, now);
}

std::optional<base::Instant> session_status_changes_at(const SessionRowStatus& row, base::Instant now) {
  // Has to name exactly the cases in which session_status_text shows a time, or a row would go
  // stale or be refreshed for nothing.
  const bool aged = row.asks || row.failed || row.alert || row.activity == 2;
  if (!aged || !row.since) return std::nullopt;
  const std::uint64_t shown = (now - *row.since).seconds;  // a later instant counts as 0
  // The next change is counted from the start, not from now, so the result does not drift with the
  // moment of the call.
  return *row.since + base::Duration{next_elapsed_change(shown), 0};
}

SessionRowStatus session_row_status(const Session& s, bool asks, bool alert,
                                    std::optional<base::Instant> alert_since) {
  SessionRowStatus row;
  row.asks = asks;
  row.failed = s.tracked_target && failure(*s.tracked_target);
  row.alert = alert;
  row.activity = s.activity;
  row.muted = s.muted;
  // A question or a failure leaves since empty, so the row shows the bare word and has no next
  // change. For an alert the caller's instant is used even when it is empty.
  if (!asks && !row.failed) row.since = alert ? alert_since : session_status_since(s);
  return row;
}

SessionSummary session_status_line(const Session& s, base::Instant now) {
  SessionSummary summary;
  summary.title = std::string(unicode::trim_white_space(s.display_title));
  // Other kinds of session get only their trimmed title; all other fields keep their defaults.
  if (s.kind != SessionKind::Terminal) return summary;
  if (s.working_directory) summary.working_dir = base::file_url_to_path(*s.working_directory);

  const State state = state_of(s);
  summary.status = status_words(base::text_string(state.text),
                                state.plain ? std::nullopt : state.since, s.muted, now);
  summary.status_tone = state.tone;

  if (s.pending_alert) summary.alert_message = s.pending_alert->text;
  // While the session is still connecting, the state already says so and a notice without detail
  // is left out. One with detail is shown, as is any notice once the transport has exited.
  if (const auto& notice = s.tracked_target; notice && !(connecting(s) && !exited(s) && !notice->detail)) {
    const bool failed = failure(*notice);
    if (failed && notice->detail && notice->kind != session::NoticeKind::HandOff) {
      // The state word already reads as failed here, so the detail takes the place of the notice
      // text. A HandOff notice keeps both.
      summary.notice = SessionSummary::Notice{*notice->detail, std::nullopt, status_tone::kFailed};
    } else {
      // The tone is passed on by its number, so the values of NoticeTone other than Failure must
      // agree with those of status_tone.
      summary.notice = SessionSummary::Notice{notice->text, notice->detail,
                                              failed ? status_tone::kFailed : static_cast<std::uint8_t>(notice->tone)};
    }
  }
  summary.progress = progress_of(s.progress);
  return summary;
}

}  // namespace vexa::app
