#include "app/pages/session_commands.h"
#include "app/model/app_command.h"
#include "app/model/window_state.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/session_titles.h"
#include "app/pages/close_prompts.h"
#include "app/pages/session_details.h"
#include "session/transport_session.h"
#include "transport/ssh_services.h"

namespace vexa::app {

bool SessionCommands::reconnect(SessionId id) {
  DockNode& root = context_.window_state().dock_root;
  const auto found = find_session_path(root, id);
  if (!found) return false;
  Session& session = leaf_at_path(root, found->first)->sessions[found->second];
  // A sign-in or trust answered before this frame's pump still finds the end it follows.
  if (!session.origin || !session.transport || !session.transport->take_arrived_exit())
    return false;
  const SessionOrigin origin = *session.origin;
  LaunchRequest again;
  again.title = origin.label;
  again.applet = Applet::Terminal;
  again.target = origin.target;
  const SshLaunch* ssh = std::get_if<SshLaunch>(&origin.target);
  if (ssh != nullptr && *ssh && services_) {
    // The server's settings may have changed since: resolve it again.
    if (auto fresh = services_->catalog().resolve_server(origin.server_id)) {
      again.target = LaunchTarget{std::make_shared<const ssh_client::SshTarget>(std::move(*fresh))};
    }
  }
  commands_.send(AppCommand::ReopenSession{found->first, found->second, std::move(again)});
  return true;
}

bool SessionCommands::rename(SessionId id, std::string name) {
  DockNode& root = context_.window_state().dock_root;
  const auto at = find_session_path(root, id);
  if (!at) return false;
  Session& session = leaf_at_path(root, at->first)->sessions[at->second];
  if (!title_text(name).empty()) {
    if (!set_rename(session, name)) return false;
  } else {
    // A blank name gives the tab back its program's title.
    if (!session.rename) return false;
    session.rename.reset();
    refresh_display_title(session);
  }
  const bool active = id == context_.window_state().active_session().id;
  commands_.send(AppCommand::TitlesChanged{active, true});
  return true;
}

bool SessionCommands::follow_saved_server(const PageRequest::ServerSaved& saved) {
  // A plan that cannot be resolved now (a secret not at hand) is resolved again on reconnect,
  // by the new id.
  std::optional<SshLaunch> plan;
  if (services_) {
    if (auto target = services_->catalog().resolve_server(saved.id)) {
      plan = std::make_shared<const ssh_client::SshTarget>(std::move(*target));
    }
  }
  bool changed = false;
  for_each_session(context_.window_state().dock_root, [&](Session& session) {
    if (!session.origin) return;
    const SessionOrigin updated{origin_label(saved.name), saved.id,
                                plan ? LaunchTarget{*plan} : session.origin->target};
    changed |= apply_origin_update(session, saved.replaced, updated);
  });
  if (!changed) return false;
  commands_.send(AppCommand::TitlesChanged{true, false});
  return true;
}

bool SessionCommands::forget_saved_server(std::uint64_t id) {
  for_each_session(context_.window_state().dock_root, [&](Session& session) {
    if (session.origin && session.origin->server_id == id) session.origin_removed = true;
  });
  return false;
}

bool SessionCommands::show_info(SessionId id) {
  const Session* session = find_session_by_id(context_.window_state().dock_root, id);
  if (session == nullptr || !has_session_details(*session)) return false;
  return context_.push_page(std::make_unique<SessionDetailsPage>(
      session_display_title(*session),
      session_detail_rows(*session, base::clock_now(context_.clock()))));
}

bool SessionCommands::status_button_key(UiKey key) {
  WindowState& state = context_.window_state();
  if (state.dock_layout.empty()) return false;
  const Session& session = state.active_session();
  const std::vector<StatusAction> row = status_action_row(session, services_.get());
  if (row.empty()) return false;
  const std::optional<std::size_t> focused = status_focus_.resting(session.id, row);
  switch (key) {
    case ui_key::Activate:
      return focused && run_status_action(session.id, *focused);
    case ui_key::Cancel:
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] == StatusAction::Close || row[i] == StatusAction::Cancel ||
            row[i] == StatusAction::CancelStart || row[i] == StatusAction::CloseFailed) {
          return run_status_action(session.id, i);
        }
      }
      return false;
    case ui_key::Next:
    case ui_key::Previous: {
      const std::size_t n = row.size();
      const std::size_t next =
          focused ? (key == ui_key::Next ? (*focused + 1) % n : (*focused + n - 1) % n)
                  : (key == ui_key::Next ? 0 : n - 1);
      status_focus_ = {session.id, row, next};
      if (next != focused) {
        state.active_session_mut().dirty |= dirty::status;
        context_.redraw(Redraw::now());
      }
      return true;
    }
    default:
      if (is_navigation(key)) return false;
      if (const auto index = button_for_key(status_action_access_keys(row), key)) {
        return run_status_action(session.id, *index);
      }
      return false;
  }
}

bool SessionCommands::run_status_action(SessionId id, std::size_t index) {
  DockNode& root = context_.window_state().dock_root;
  const auto found = find_session_path(root, id);
  if (!found) return false;
  Session& session = leaf_at_path(root, found->first)->sessions[found->second];
  const std::vector<StatusAction> row = status_action_row(session, services_.get());
  if (index >= row.size()) return false;
  switch (row[index]) {
    case StatusAction::Reconnect:
      return reconnect(id);
    case StatusAction::CloseFailed:
      if (session.card_transfer) return commands_.send(AppCommand::CloseHandOffCard{id});
      return commands_.send(AppCommand::CloseTab{found->first, found->second});
    case StatusAction::Close:
      return commands_.send(AppCommand::CloseTab{found->first, found->second});
    case StatusAction::CancelStart:
      if (session.card_transfer) {
        transfers_.cancel(session.card_transfer->job);
        return true;
      }
      return session.transport && session::cancel_connecting(*session.transport);
    case StatusAction::Cancel:
      return session.transport && session::cancel_connecting(*session.transport);
    case StatusAction::Copy: {
      AppClipboard* clipboard = clipboard_;
      if (clipboard == nullptr || !session.tracked_target) return false;
      std::string text = session.tracked_target->text;
      if (session.tracked_target->detail) text += "\n" + *session.tracked_target->detail;
      return clipboard->write_text(text);
    }
    case StatusAction::Retry:
      return session.card_transfer && commands_.send(AppCommand::RetryHandOff{id});
    case StatusAction::Edit:
      return commands_.send(AppCommand::EditServer{session.origin->server_id});
  }
  return false;
}

}  // namespace vexa::app
