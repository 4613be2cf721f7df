// Sessions launched from a saved server after the server form saved or deleted it: an ended
// session takes the server's new name (and its new connection plan), so its tab matches the
// list again; a running session keeps what it connected with.
#include <memory>
#include <optional>

#include "app/app.h"
#include "app/model/session_titles.h"
#include "transport/ssh_services.h"

namespace vexa::app {

bool App::follow_saved_server(const PageRequest::ServerSaved& saved) {
  // A plan that cannot be resolved now (a secret not at hand) is resolved again on reconnect,
  // by the new id.
  std::optional<SshLaunch> plan;
  if (ssh_services_) {
    if (auto target = ssh_services_->catalog().resolve_server(saved.id)) {
      plan = std::make_shared<const ssh_client::SshTarget>(std::move(*target));
    }
  }
  bool changed = false;
  for_each_session(window_state_.dock_root, [&](Session& session) {
    if (!session.origin) return;
    const SessionOrigin updated{origin_label(saved.name), saved.id,
                                plan ? LaunchTarget{*plan} : session.origin->target};
    changed |= apply_origin_update(session, saved.replaced, updated);
  });
  if (!changed) return false;
  invalidate_all();
  update_title();
  redraw_requested_ = true;
  if (focus_list_.is_open()) set_redraw_flag(kFocusListLayer);
  return true;
}

bool App::forget_saved_server(std::uint64_t id) {
  for_each_session(window_state_.dock_root, [&](Session& session) {
    if (session.origin && session.origin->server_id == id) session.origin_removed = true;
  });
  return false;
}

}  // namespace vexa::app
