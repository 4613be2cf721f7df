// Status lines and exit reports that every transport sends to the UI thread beside its output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::session {

// Which source a notice belongs to.
enum class NoticeKind : std::uint8_t { Container = 0, LocalShell = 1, Ssh = 2, HandOff = 3 };

// The tones the system produces: a plain status, or a failure.
enum class NoticeTone : std::uint8_t { Normal = 0, Failure = 1 };

// Why a session ended: the exit's title when it brings no message of its own.
enum class ExitReason : std::uint8_t {
  Unspecified = 0,  // titled as ShellExited
  ShellExited = 1,
  Closed = 2,
  Disconnected = 3,
  ConnectionLost = 4,
  Failed = 5,
};

// One status line of a session.
struct SessionNotice {
  std::string text;                   // may be empty
  std::optional<std::string> detail;  // never an empty string
  std::optional<std::uint8_t> progress;  // percent 0..100
  bool clear = false;  // take down the notice of the same kind shown now
  NoticeTone tone = NoticeTone::Normal;
  NoticeKind kind = NoticeKind::Container;
  // A container shell's notice that its terminal started: the shell it runs, which may be
  // /bin/sh in place of one its image lacks.
  std::optional<std::string> program;
  friend bool operator==(const SessionNotice&, const SessionNotice&) = default;
};

// The report a transport sends once when it ends.
struct SessionExit {
  std::optional<std::string> message;  // title in place of the reason's text
  std::optional<std::string> detail;
  NoticeTone tone = NoticeTone::Normal;
  ExitReason reason = ExitReason::Unspecified;
  std::optional<std::uint32_t> exit_code;  // the program's, when its end carries one
};

// A notice with the normal tone and no progress; text and detail pass through
// normalize_line_endings, and a detail that ends up empty is dropped.
[[nodiscard]] SessionNotice session_notice(NoticeKind kind, std::string_view text,
                                           std::optional<std::string> detail, bool clear);

// The same with an explicit tone.
[[nodiscard]] SessionNotice status_notice_new(NoticeKind kind, NoticeTone tone,
                                              std::string_view text,
                                              std::optional<std::string> detail, bool clear);

// The notice that takes a notice of that kind down: empty text, clear set.
[[nodiscard]] SessionNotice empty_session_notice(NoticeKind kind);

// A copy with progress from the fraction: clamped to 0..1 (not a number gives 0), times 100,
// rounded half away from zero.
[[nodiscard]] SessionNotice with_progress_fraction(const SessionNotice& notice, float fraction);

// The exit's message when present, else the default title of its reason.
[[nodiscard]] std::string session_exit_text(const SessionExit& exit);

// One space between words, one LF between non-empty lines: CR becomes LF, runs of Unicode white
// space inside a line become one space, blank lines and white space at the line ends go.
[[nodiscard]] std::string normalize_line_endings(std::string text);

}  // namespace vexa::session
