// ClipboardHandOff: a picture pasted into an SSH session goes to the server and its remote path
// is typed into the session. The PNG is kept in a private file, the server says where it would
// go and whether the name is taken there, the user agrees (or [terminal.ssh-files] says to send
// without asking), the transfer queue sends it, and the session's status card follows the
// upload. It owns the pictures waiting for their destination or its question and the uploads
// under way. Typing into a session and offering the queue's news go up as commands: the file
// requests, which offer that news, take these hand-offs as their peer.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/model/app_clipboard.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/hand_off_state.h"
#include "app/model/remote_page_events.h"
#include "app/model/session_id.h"
#include "app/model/transfer_queue.h"
#include "app/pages/prompt_dialog.h"
#include "transport/remote_files_request.h"

namespace vexa::app {

class ClipboardHandOff {
 public:
  // No clipboard: nothing is handed off.
  ClipboardHandOff(AppContext& context, AppClipboard* clipboard, PromptQueue& prompts,
                   TransferQueue& transfers, AppCommands& commands)
      : context_(context),
        clipboard_(clipboard),
        prompts_(prompts),
        transfers_(transfers),
        commands_(commands) {}

  // A paste into the active SSH terminal with a picture and no text on the clipboard reads the
  // picture; false when the paste is text.
  bool start();
  void take_image(SessionId id, std::optional<std::vector<std::uint8_t>> png);
  void take_target(std::uint64_t number,
                   std::expected<transport::HandOffTarget, std::string> target);
  // The user's answer: send (over a taken name or beside it), or drop the picture's file.
  bool upload(std::uint64_t number, bool replace);
  bool drop(std::uint64_t number);
  // A closed tab's pictures that wait for their destination or its question go with it.
  void drop_session(SessionId session);
  // The uploads as the queue reports them: a finished one's path is typed into its session, and
  // each session's status card follows its latest upload.
  void follow(const TransferUpdate& update);
  // The card's Retry and Close.
  bool retry(Session& session);
  bool close_card(Session& session);

 private:
  void show_card(Session& session, const TransferView& view);
  // The session's card shows the failure to hand the picture of that name off.
  void show_failure(Session& session, const std::string& name, std::optional<std::string> detail);

  AppContext& context_;
  AppClipboard* clipboard_;
  PromptQueue& prompts_;
  TransferQueue& transfers_;
  AppCommands& commands_;
  HandOffState hand_offs_;
};

}  // namespace vexa::app
