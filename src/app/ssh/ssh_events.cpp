#include "app/ssh/ssh_events.h"
#include "app/model/window_state.h"

#include <string>
#include <utility>
#include <variant>

#include "app/model/dock_tree.h"
#include "app/model/page_event.h"
#include "app/model/session_ops.h"
#include "app/pages/dialog_texts.h"
#include "app/ssh/ssh_prompts.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "transport/ssh_services.h"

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

void SshEvents::handle(transport::SshEvent event) {
  std::visit(
      base::Overloaded{
          [&](transport::ssh_events::Notice& notice) { show_notice(notice); },
          [&](transport::ssh_events::HostKeyPrompt& asked) {
            const SessionId session{asked.session};
            if (!find_session_path(context_.window_state().dock_root, session)) return;
            AppAction::Prompt question = build_host_key_prompt(
                asked.prompt, PromptAction::TrustHostKey{session, asked.prompt});
            PromptDialog dialog = prompt_dialog(std::move(question.title), std::move(question.message),
                                                std::move(question.button), std::move(question.action));
            if (question.cautious) make_cautious(dialog);
            // Cancel and closing the question both refuse the key. Cancel keeps no key letter,
            // as when it only closed: typing meant for the terminal answers nothing.
            dialog.items.back().action = PromptAction::RefuseHostKey{session};
            dialog.items.back().reach = ItemReach::Focus;
            dialog.dismiss = PromptAction::RefuseHostKey{session};
            dialog.owner_session = session;
            prompts_.queue(std::move(dialog));
          },
          [&](transport::ssh_events::OpenSessionPage& failed) { open_sign_in(failed); },
          // Refused variables only change what programs on the server see; nothing is shown.
          [](transport::ssh_events::VariablesRefused&) {},
          [&](transport::ssh_events::ForwardsChanged&) { pages_.run_pending_effect(); },
          [&](transport::ssh_events::ServersRead& read) {
            pages_.deliver(ServerListResult{read.request, std::move(read.listing)});
          },
          [&](transport::ssh_events::SecretKept& kept) {
            pages_.deliver(PasswordKeptResult{kept.request, std::move(kept.kept)});
          },
      },
      event);
}

void SshEvents::show_notice(transport::ssh_events::Notice& notice) {
  std::string title = base::text_format(base::TextId::SshMessageFrom, {{"endpoint", notice.label}});
  if (PromptDialog* shown = prompts_.shown(); shown != nullptr && shown->title == title) {
    if (paragraph_present(shown->body, notice.message)) return;
    shown->body += "\n\n";
    shown->body += notice.message;
    context_.redraw(Redraw::layer(render::OverlayLayer::Dialog));
    return;
  }
  const bool shown_now = prompts_.shown() == nullptr;
  prompts_.add(notice_dialog(std::move(title), std::move(notice.message)));
  if (shown_now) context_.redraw(Redraw::layer(render::OverlayLayer::Dialog));
}

void SshEvents::open_sign_in(const transport::ssh_events::OpenSessionPage& failed) {
  const SessionId id{failed.session};
  const Session* session = find_session_by_id(context_.window_state().dock_root, id);
  if (session == nullptr || !services_) return;
  std::optional<std::pair<std::uint64_t, std::string>> server;
  if (failed.hop) {
    server = std::pair{failed.hop->server_id, failed.hop->name};
  } else {
    server = session_server(*session);
  }
  if (!server) return;
  context_.push_page(std::make_unique<SignInPage>(services_, server->first, server->second,
                                                  sign_in::ReconnectSession{id}));
}

bool SshEvents::trust_host_key(SessionId id, const ssh_client::SshHostKeyPrompt& prompt) {
  if (!services_) return false;
  if (auto trusted = services_->known_hosts().trust_host_key(prompt); !trusted) {
    prompts_.show_now(
        notice_dialog(base::text_string(base::TextId::SshErrorTitle), trusted.error()));
    return true;
  }
  return session_commands_.reconnect(id);
}

bool SshEvents::refuse_host_key(SessionId id) {
  Session* session = find_session_by_id_mut(context_.window_state().dock_root, id);
  if (session == nullptr) return false;
  if (update_tracked_target(*session, session::status_notice_new(session::NoticeKind::Ssh, session::NoticeTone::Failure,
                                                                 base::text(base::TextId::HostKeyRefused),
                                                                 std::nullopt, false))) {
    session->dirty |= dirty::tracked_target;
    context_.redraw(Redraw::content());
  }
  return true;
}

}  // namespace vexa::app
