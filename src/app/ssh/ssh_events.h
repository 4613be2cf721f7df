// SshEvents: what the App does with the SSH side's events. It asks the host-key question of a
// terminal session (trusting the key reconnects it), offers the sign-in page after a failed
// sign-in, and shows server banners, one dialog per server with each banner once; forward
// changes and server listings go on to the pages. Opening a session again is the session
// commands'.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "app/model/app_context.h"
#include "app/pages/page_stacks.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/session_commands.h"
#include "ssh_client/ssh_error.h"
#include "transport/ssh_event.h"

namespace vexa::transport {
class SshServices;
}  // namespace vexa::transport

namespace vexa::app {

class SshEvents {
 public:
  // The hub is none in tests without SSH.
  SshEvents(AppContext& context, PromptQueue& prompts, PageStacks& pages,
            SessionCommands& session_commands, std::shared_ptr<transport::SshServices> services)
      : context_(context),
        prompts_(prompts),
        pages_(pages),
        session_commands_(session_commands),
        services_(std::move(services)) {}

  void handle(transport::SshEvent event);
  // Trusts the key of the SSH session's host and connects the session again; a store that
  // cannot take it shows why.
  bool trust_host_key(SessionId id, const ssh_client::SshHostKeyPrompt& prompt);
  // The user refused the key: the session's tab says so, as a failure.
  bool refuse_host_key(SessionId id);

 private:
  void show_notice(transport::ssh_events::Notice& notice);
  void open_sign_in(const transport::ssh_events::OpenSessionPage& failed);

  AppContext& context_;
  PromptQueue& prompts_;
  PageStacks& pages_;
  SessionCommands& session_commands_;
  std::shared_ptr<transport::SshServices> services_;
};

}  // namespace vexa::app
