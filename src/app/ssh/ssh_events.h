// SshEvents: what the App does with the SSH side's events. It asks the host-key question of a
// terminal session (trusting the key reconnects it), offers the sign-in page after a failed
// sign-in, and shows server banners, one dialog per server with each banner once; forward
// changes and server listings go on to the pages.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "app/model/app_action.h"
#include "app/model/app_context.h"
#include "app/model/page.h"
#include "app/pages/prompt_dialog.h"
#include "ssh_client/ssh_error.h"
#include "transport/ssh_event.h"

namespace vexa::transport {
class SshServices;
}  // namespace vexa::transport

namespace vexa::app {

// What the SSH events ask of the App beyond the shared context.
class SshEventActions {
 public:
  // Carries out a page's (or a question's) answer.
  virtual bool perform(AppAction action) = 0;
  virtual bool reconnect_session(SessionId id) = 0;
  // The current page's answer to a change it shows, carried out.
  virtual void run_pending_page_effect() = 0;
  virtual void deliver_page_result(PageEvent event) = 0;

 protected:
  SshEventActions() = default;
  SshEventActions(const SshEventActions&) = default;
  SshEventActions& operator=(const SshEventActions&) = default;
  ~SshEventActions() = default;
};

class SshEvents {
 public:
  // The hub is none in tests without SSH.
  SshEvents(AppContext& context, PromptQueue& prompts,
            std::shared_ptr<transport::SshServices> services, SshEventActions& actions)
      : context_(context), prompts_(prompts), services_(std::move(services)), actions_(actions) {}

  void handle(transport::SshEvent event);
  // Trusts the key of the SSH session's host and connects the session again; a store that
  // cannot take it shows why.
  bool trust_host_key(SessionId id, const ssh_client::SshHostKeyPrompt& prompt);

 private:
  void show_notice(transport::ssh_events::Notice& notice);
  void open_sign_in(const transport::ssh_events::OpenSessionPage& failed);

  AppContext& context_;
  PromptQueue& prompts_;
  std::shared_ptr<transport::SshServices> services_;
  SshEventActions& actions_;
};

}  // namespace vexa::app
