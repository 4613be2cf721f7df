// Notice construction, exit titles and the line clean-up of notice texts.
#include "session/session_notice.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "unicode/white_space.h"

namespace vexa::session {

namespace {

// Builds session notices and picks exit titles, sending notice text and detail through one line
// cleaner. The detail takes a detour through clean_detail, which turns one that cleans to nothing
// into nullopt, so a built notice never holds an empty detail. The functions share no state.
std::optional<std::string> clean_detail(std::optional<std::string> detail) {
  if (!detail) return std::nullopt;
  std::string cleaned = normalize_line_endings(std::move(*detail));
  if (cleaned.empty()) return std::nullopt;
  return cleaned;
}

}  // namespace

SessionNotice status_notice_new(NoticeKind kind, NoticeTone tone, std::string_view text,
                                std::optional<std::string> detail, bool clear) {
  SessionNotice notice;
  notice.text = normalize_line_endings(std::string(text));
  notice.detail = clean_detail(std::move(detail));
  notice.clear = clear;
  notice.tone = tone;
  notice.kind = kind;
  return notice;
}

SessionNotice session_notice(NoticeKind kind, std::string_view text,
                             std::optional<std::string> detail, bool clear) {
  return status_notice_new(kind, NoticeTone::Normal, text, std::move(detail), clear);
}

SessionNotice empty_session_notice(NoticeKind kind) {
  SessionNotice notice;
  notice.clear = true;
  notice.kind = kind;
  return notice;
}

SessionNotice with_progress_fraction(const SessionNotice& notice, float fraction) {
  SessionNotice out = notice;
  // std::clamp returns NaN unchanged, and converting NaN to an integer is undefined, so it is
  // replaced first.
  if (std::isnan(fraction)) fraction = 0.0F;
  fraction = std::clamp(fraction, 0.0F, 1.0F);
  out.progress = static_cast<std::uint8_t>(std::round(fraction * 100.0F));
  return out;
}

std::string session_exit_text(const SessionExit& exit) {
  // A message that is present wins even when it is empty; take_exit then queues no notice.
  if (exit.message) return *exit.message;
  switch (exit.reason) {
    case ExitReason::Closed: return base::text_string(base::TextId::SessionClosed);
    case ExitReason::Disconnected: return base::text_string(base::TextId::Disconnected);
    case ExitReason::ConnectionLost: return base::text_string(base::TextId::ConnectionLost);
    case ExitReason::Failed: return base::text_string(base::TextId::SessionFailed);
    case ExitReason::Unspecified:
    case ExitReason::ShellExited: break;
  }
  return base::text_string(base::TextId::ShellExited);
}

std::string normalize_line_endings(std::string text) {
  for (char& c : text) {
    // CR LF becomes two LFs here; the blank line between them is skipped below, so the pair still
    // counts as one break.
    if (c == '\r') c = '\n';
  }
  std::string out;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::string joined;
    for (const std::string_view word : unicode::split_white_space(line)) {
      if (!joined.empty()) joined += ' ';
      joined += word;
    }
    if (joined.empty()) continue;
    // The LF goes in front of every kept line but the first, so "end\n" gives "end" with nothing
    // trailing.
    if (!out.empty()) out += '\n';
    out += joined;
  }
  return out;
}

}  // namespace vexa::session
