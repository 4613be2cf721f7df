// SessionCommands: commands on one session: restarting an ended session in its own tab,
// renaming it, following the saved server it was launched from when the server form saves or
// deletes it, its details page, and the buttons of its status card (with their keyboard focus,
// which the card's drawing reads too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/input/ui_key.h"
#include "app/model/app_clipboard.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/launcher.h"
#include "app/model/page_request.h"
#include "app/model/transfer_queue.h"
#include "app/pages/status_buttons.h"

namespace vexa::transport {
class SshServices;
}  // namespace vexa::transport

namespace vexa::app {

class SessionCommands {
 public:
  // The hub is none in tests without SSH, the clipboard none when the platform has none. A tab
  // opened again, closed or retitled, and a handed-off picture's card, go up as commands.
  SessionCommands(AppContext& context, std::shared_ptr<transport::SshServices> services,
                  TransferQueue& transfers, StatusFocus& status_focus, AppClipboard* clipboard,
                  AppCommands& commands)
      : context_(context),
        services_(std::move(services)),
        transfers_(transfers),
        status_focus_(status_focus),
        clipboard_(clipboard),
        commands_(commands) {}

  // Opens an ended session launched from a saved server or a shell again in its tab; false
  // when the session is gone or has not ended.
  bool reconnect(SessionId id);
  // A name of blanks only restores the original title; true when the shown title changed.
  bool rename(SessionId id, std::string name);
  // The ended sessions launched from a saved server follow it when it is saved again; the
  // sessions of a deleted one no longer do. True when a tab changed.
  bool follow_saved_server(const PageRequest::ServerSaved& saved);
  bool forget_saved_server(std::uint64_t id);
  // The session's details page (its kind, where it runs and since when); false for a session
  // that has none to show (pages, browser panes) or is gone.
  bool show_info(SessionId id);
  // The keys of the active session's status card buttons; true when one acted.
  bool status_button_key(UiKey key);
  bool run_status_action(SessionId id, std::size_t index);

 private:
  AppContext& context_;
  std::shared_ptr<transport::SshServices> services_;
  TransferQueue& transfers_;
  StatusFocus& status_focus_;
  AppClipboard* clipboard_;
  AppCommands& commands_;
};

}  // namespace vexa::app
