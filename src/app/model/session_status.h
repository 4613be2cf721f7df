// The one-line status of a terminal session for cards, previews and the focus list ("working
// 2m 05s", "idle 14s · muted", "failed"), with its folder, alert, notice and progress, and the
// small texts it is made of.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/model/session.h"
#include "base/clock.h"
#include "base/text_ids.h"

namespace vexa::app {

// How a state reads: the renderer picks colours by tone.
namespace status_tone {
inline constexpr std::uint8_t kActive = 0;  // connecting, working, running
inline constexpr std::uint8_t kWants = 1;   // alert, done, paused
inline constexpr std::uint8_t kQuiet = 2;   // idle, starting, exited
inline constexpr std::uint8_t kFailed = 3;
}  // namespace status_tone

struct SessionSummary {
  struct Notice {
    std::string text;
    std::optional<std::string> detail;
    std::uint8_t tone = 0;  // the notice's tone, kFailed for a failure
    friend bool operator==(const Notice&, const Notice&) = default;
  };
  struct Progress {
    std::string text;
    bool percent_known = false;
    std::uint8_t percent = 0;
    std::uint8_t tone = 0;
    friend bool operator==(const Progress&, const Progress&) = default;
  };

  std::string title;
  std::optional<std::string> working_dir;
  std::optional<std::string> status;  // none only for a session that is not a terminal
  std::uint8_t status_tone = status_tone::kQuiet;
  std::optional<std::string> alert_message;
  std::optional<Notice> notice;
  std::optional<Progress> progress;
};

// What a session list row reports of its session.
struct SessionRowStatus {
  bool asks = false;    // a question waits for the user's answer
  bool failed = false;
  bool alert = false;
  std::uint8_t activity = 0;  // 0 nothing to report, 1 working, 2 done
  bool muted = false;
  std::optional<base::Instant> since;  // when the reported state began
  friend bool operator==(const SessionRowStatus&, const SessionRowStatus&) = default;
};

// The row's short status: "asks", "failed", "alert", "done" with their elapsed time, "working"
// without one, then " · muted"; empty when there is nothing to report.
[[nodiscard]] std::string session_status_text(const SessionRowStatus& row, base::Instant now);
// When that text next reads differently as time passes; none when it shows no age.
[[nodiscard]] std::optional<base::Instant> session_status_changes_at(const SessionRowStatus& row,
                                                                     base::Instant now);
// The row status of a session; `asks` and `alert` are the caller's (a question shown for it, an
// alert it raised out of view).
[[nodiscard]] SessionRowStatus session_row_status(const Session& session, bool asks, bool alert,
                                                  std::optional<base::Instant> alert_since);

[[nodiscard]] SessionSummary session_status_line(const Session& session, base::Instant now);
// Where the elapsed part of the status counts from.
[[nodiscard]] std::optional<base::Instant> session_status_since(const Session& session);
// "{percent}%".
[[nodiscard]] std::string percent_label(std::uint8_t percent);
// "{state} · {percent}%" with a known percent, else the state alone.
[[nodiscard]] std::string state_detail_label(base::TextId state, bool percent_known, std::uint8_t percent);

}  // namespace vexa::app
