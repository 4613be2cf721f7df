/*
 * Turns the exit status and notice kind of a finished transport into a tracked target, for one
 * session or a whole tree, with match_rank deciding whether there is anything to store.
 */
#include "app/model/session_exit_notice.h"

#include "app/model/session_ops.h"
#include "base/text.h"
#include "session/transport_session.h"

namespace vexa::app {

bool record_session_exit(Session& session) {
  if (!session.transport || !session.transport->exit_status()) return false;
  const std::optional<session::NoticeKind> kind = session.transport->exit_notice_kind();
  if (!kind) return false;
  session::SessionNotice notice = session::status_notice_new(
      *kind, session::NoticeTone::Normal, base::text(base::TextId::NoticeDisconnecting),
      std::nullopt, false);
  // An equal notice that still has a deadline does not rank as unchanged, so it is stored again
  // and loses the deadline.
  if (match_rank(session, notice) == kNoticeUnchanged) return false;
  return update_tracked_target(session, std::move(notice));
}

bool refresh_exit_notices(DockNode& root) {
  bool changed = false;
  for_each_session(root, [&](Session& session) {
    if (!record_session_exit(session)) return;
    // record_session_exit leaves the dirty mask alone, so whoever calls it directly has to mark
    // the session.
    session.dirty |= dirty::cursor | dirty::tracked_target;
    changed = true;
  });
  return changed;
}

}  // namespace vexa::app
