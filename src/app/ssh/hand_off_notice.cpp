/*
 * Puts a hand-off notice on a session's card and flags the parts to redraw; the failure variant
 * builds a failure-toned notice and takes the same path.
 */
#include "app/ssh/hand_off_notice.h"

#include <utility>

#include "app/model/session_ops.h"

namespace vexa::app {

bool show_hand_off_notice(Session& session, session::SessionNotice notice) {
  if (!update_tracked_target(session, std::move(notice))) return false;
  // Or-ing keeps flags set earlier; an unchanged card sets none.
  session.dirty |= dirty::cursor | dirty::tracked_target;
  return true;
}

bool show_hand_off_failure(Session& session, std::string text, std::optional<std::string> detail) {
  return show_hand_off_notice(session, session::status_notice_new(session::NoticeKind::HandOff,
                                                                  session::NoticeTone::Failure,
                                                                  text, std::move(detail), false));
}

}  // namespace vexa::app
