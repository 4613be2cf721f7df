// Drops on the window: files dropped on a local shell are typed as quoted paths, text is
// pasted like any paste. Pages, dialogs and SSH sessions take no files.
#include "app/app.h"
#include "app/dropped_items.h"
#include "app/session_ops.h"
#include "base/text.h"

#include <algorithm>

namespace vexa::app {

// The one test both the drag and the drop go through, so they agree on the target. It yields
// nothing without a position, under a prompt or an open page, off every terminal pane, and for a
// session that has no transport or is covered by a page.
std::optional<SessionId> App::drop_target_session(std::optional<PointPx> position) const {
  if (!position || prompts_.shown() != nullptr || !pages_.app_stack().empty()) return std::nullopt;
  const std::optional<PaneHit> hit = terminal_pane_at(position->x, position->y);
  if (!hit) return std::nullopt;
  const Session& session = leaf_at_path(window_state_.dock_root, hit->path)->sessions[hit->index];
  if (!is_terminal(session) || !session.transport || pages_.showing(session.id)) return std::nullopt;
  return session.id;
}

DropAnswer App::on_drag_over(std::span<const DropFormat> formats, std::optional<PointPx> position) {
  // Stored even when the answer is a refusal, because on_file_drop has no position of its own and
  // takes this one.
  drop_position_ = position;
  const std::optional<SessionId> target = drop_target_session(position);
  if (!target) return DropAnswer::Refuse;
  const auto offered = [&](DropFormat format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
  };
  // The lookup can't come back empty here: drop_target_session just took the id from this same
  // tree.
  const auto found = find_session_path(window_state_.dock_root, *target);
  const Session& session = leaf_at_path(window_state_.dock_root, found->first)->sessions[found->second];
  // A local path means nothing to a program on a server.
  if (offered(DropFormat::Files) && !session.is_ssh) return DropAnswer::AcceptFiles;
  // Also reached when files are offered over an SSH session: with Files and Text both on offer,
  // the text is taken there.
  if (offered(DropFormat::Text)) return DropAnswer::AcceptText;
  return DropAnswer::Refuse;
}

bool App::on_file_drop(const WindowEvent::FileDrop& drop) {
  // Taking the position also clears it, so a later drop needs a new drag before it can find a
  // target.
  const std::optional<SessionId> target = drop_target_session(std::exchange(drop_position_, std::nullopt));
  if (!target) return false;
  if (drop.offered == DropFormat::Text) {
    if (!drop.text || drop.text->empty()) return false;
    paste_into_session(*target, *drop.text);
    return true;
  }
  if (!drop.files || drop.files->empty()) return false;
  const std::expected<std::string, DropRefusal> text = dropped_items_text(*drop.files);
  // One refused item refuses the whole drop; nothing is typed for the others.
  if (!text) {
    const auto found = find_session_path(window_state_.dock_root, *target);
    Session& session = leaf_at_path(window_state_.dock_root, found->first)->sessions[found->second];
    const base::TextId why = text.error() == DropRefusal::ControlCharacter ? base::TextId::DropNameHasControl
                                                                          : base::TextId::DropNotLocal;
    session::SessionNotice notice = session::status_notice_new(
        session::NoticeKind::HandOff, session::NoticeTone::Failure, base::text(why), std::nullopt, false);
    // Dirty flags are set only if the notice changed what the session tracks.
    if (update_tracked_target(session, std::move(notice))) {
      session.dirty |= dirty::cursor | dirty::tracked_target;
      frame_dirty_ |= dirty::content;
    }
    redraw_requested_ = true;
    // A refusal still counts as handled, since the user was told why.
    return true;
  }
  paste_into_session(*target, *text);
  return true;
}

}  // namespace vexa::app
