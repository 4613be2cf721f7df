// PromptAction: the deed a prompt carries out when the user confirms it (AppCore::complete_prompt).
// Cancelling drops it unperformed. Each names what it acts on, and does nothing when that is
// gone by the time the user answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/model/page.h"
#include "app/model/quit_reason.h"
#include "render/session_id.h"
#include "ssh_client/ssh_error.h"

namespace vexa::app {

struct PromptAction {
  // Closes that session's tab.
  struct CloseSession {
    render::SessionId session;
  };
  // Closes the tab of each session still there.
  struct CloseSessions {
    std::vector<render::SessionId> sessions;
  };
  struct Quit {
    QuitReason reason = QuitReason::Close;
  };
  struct OpenUrl {
    std::string url;
  };
  // Types the text into the focused text target.
  struct InsertText {
    std::string text;
  };
  // Runs the page's action with that selection on the page that asked, only while it is the
  // current page (the App ties the prompt to it when it opens).
  struct RunPageAction {
    std::optional<std::size_t> selection;
    PageAction action;
  };

  // Trusts the SSH terminal session's host key, then connects the session again.
  struct TrustHostKey {
    render::SessionId session;
    ssh_client::SshHostKeyPrompt prompt;
  };

  // The user would not trust the SSH terminal session's host key: its tab says it was refused.
  struct RefuseHostKey {
    render::SessionId session;
  };

  // A transfer details button: a conflict answer (0 to 4), cancel (5), retry (6) or clearing
  // the finished jobs (7).
  struct TransferCommand {
    std::uint64_t job = 0;
    std::uint8_t code = 0;
  };
  struct CopyText {
    std::string text;
  };

  // The user's answer to a program's clipboard read in that session.
  struct AnswerClipboardRead {
    render::SessionId session;
    bool allow = false;
  };

  // The user's answer to a browser page's permission request.
  struct AnswerBrowserPermission {
    std::uint64_t request = 0;
    bool allow = false;
  };

  // Sends the pasted picture of that hand-off; `replace` writes over the name taken.
  struct UploadHandOff {
    std::uint64_t hand_off = 0;
    bool replace = false;
  };
  // The hand-off is not wanted: its picture file goes.
  struct DropHandOff {
    std::uint64_t hand_off = 0;
  };

  using Value = std::variant<CloseSession, CloseSessions, Quit, OpenUrl, InsertText, RunPageAction,
                             TrustHostKey, RefuseHostKey, AnswerClipboardRead, TransferCommand, CopyText, UploadHandOff,
                             DropHandOff, AnswerBrowserPermission>;

  // Out of line: the variant's copies, moves and destruction are instantiated once, in
  // its .cpp file, not in every file that includes this header.
  PromptAction(const PromptAction&);
  PromptAction(PromptAction&&) noexcept;
  PromptAction& operator=(const PromptAction&);
  PromptAction& operator=(PromptAction&&) noexcept;
  ~PromptAction();
  template <class T>
    requires std::constructible_from<Value, T>
  PromptAction(T&& action) : value(std::forward<T>(action)) {}  // NOLINT: implicit by design

  Value value;
};

}  // namespace vexa::app
