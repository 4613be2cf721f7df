// What the App does with the SSH side's events: it asks the host-key question of a terminal
// session (trusting the key reconnects it), offers the sign-in page after a failed sign-in, and
// shows server banners, one dialog per server with each banner once.
#include <memory>
#include <variant>

#include "app/app.h"
#include "app/pages/dialog_texts.h"
#include "app/ssh/ssh_prompts.h"
#include "base/overloaded.h"
#include "base/text.h"

namespace vexa::app {

namespace {

// The saved server a terminal session signs in to: its id and name.
std::optional<std::pair<std::uint64_t, std::string>> session_server(const Session& session) {
  if (!session.origin) return std::nullopt;
  const SshLaunch* ssh = std::get_if<SshLaunch>(&session.origin->target);
  if (ssh == nullptr || !*ssh) return std::nullopt;
  const ssh_client::SshTarget& target = **ssh;
  return std::pair{target.server_id, target.name.value_or(ssh_client::ssh_endpoint_label(target))};
}

}  // namespace

void App::handle_ssh_event(transport::SshEvent event) {
  assert_ui_thread();
  std::visit(
      base::Overloaded{
          [&](transport::ssh_events::Notice& notice) {
            std::string title = base::text_format(base::TextId::SshMessageFrom, {{"endpoint", notice.label}});
            if (PromptDialog* shown = prompts_.shown(); shown != nullptr && shown->title == title) {
              if (paragraph_present(shown->body, notice.message)) return;
              shown->body += "\n\n";
              shown->body += notice.message;
              set_redraw_flag(render::OverlayLayer::Dialog);
              return;
            }
            const bool shown_now = prompts_.shown() == nullptr;
            prompts_.add(notice_dialog(std::move(title), std::move(notice.message)));
            if (shown_now) set_redraw_flag(render::OverlayLayer::Dialog);
          },
          [&](transport::ssh_events::HostKeyPrompt& asked) {
            const SessionId session{asked.session};
            if (!find_session_path(window_state_.dock_root, session)) return;
            perform_action(build_host_key_prompt(asked.prompt, PromptAction::TrustHostKey{session, asked.prompt}));
          },
          [&](transport::ssh_events::OpenSessionPage& failed) {
            const SessionId id{failed.session};
            const auto found = find_session_path(window_state_.dock_root, id);
            if (!found || !ssh_services_) return;
            const Session& session = leaf_at_path(window_state_.dock_root, found->first)->sessions[found->second];
            std::optional<std::pair<std::uint64_t, std::string>> server;
            if (failed.hop) {
              server = std::pair{failed.hop->server_id, failed.hop->name};
            } else {
              server = session_server(session);
            }
            if (!server) return;
            push_page(std::make_unique<SignInPage>(ssh_services_, server->first, server->second,
                                                   sign_in::ReconnectSession{id}));
          },
          // Refused variables only change what programs on the server see; nothing is shown.
          [](transport::ssh_events::VariablesRefused&) {},
          [&](transport::ssh_events::ForwardsChanged&) { run_pending_page_effect(); },
          [&](transport::ssh_events::ServersRead& read) {
            deliver_page_result(ServerListResult{read.request, std::move(read.listing)});
          },
      },
      event);
}

bool App::trust_session_host_key(SessionId id, const ssh_client::SshHostKeyPrompt& prompt) {
  if (!ssh_services_) return false;
  if (auto trusted = ssh_services_->known_hosts().trust_host_key(prompt); !trusted) {
    show_dialog(notice_dialog(base::text_string(base::TextId::SshErrorTitle), trusted.error()));
    return true;
  }
  return reconnect_session(id);
}

}  // namespace vexa::app
