#include "app/session_exit_notice.h"

#include "app/session_ops.h"
#include "base/text.h"
#include "transport/transport_session.h"

namespace vexa::app {

bool record_session_exit(Session& session) {
  if (!session.transport) return false;
  const std::uint8_t kind = transport::request_disconnect(*session.transport);
  if (kind == transport::kNoExitNotice) return false;
  transport::SessionNotice notice = transport::status_notice_new(
      kind, transport::kToneNormal, base::text(base::TextId::NoticeDisconnecting), std::nullopt,
      false);
  if (match_rank(session, notice) == kNoticeUnchanged) return false;
  return update_tracked_target(session, std::move(notice));
}

bool refresh_exit_notices(DockNode& root) {
  bool changed = false;
  for_each_session(root, [&](Session& session) { changed |= record_session_exit(session); });
  return changed;
}

}  // namespace vexa::app
