// TerminalClipboard: what the terminals take from and give to the desktop's clipboards besides
// a paste. Programs' clipboard reads reach the clipboard only once the user allows them
// (ClipboardReadGate, which it owns), in a question that names the tab; a refused read gets no
// reply, and neither does one whose program has ended or whose tab has gone: its question goes
// with it. A finished mouse selection sets the primary selection.
#pragma once

#include <optional>
#include <string>

#include "app/model/app_clipboard.h"
#include "app/model/app_context.h"
#include "app/model/session_id.h"
#include "app/pages/clipboard_reads.h"
#include "app/pages/prompt_dialog.h"

namespace vexa::app {

class TerminalClipboard {
 public:
  // No clipboard: every read is refused and nothing is set.
  TerminalClipboard(AppContext& context, AppClipboard* clipboard, PromptQueue& prompts)
      : context_(context), clipboard_(clipboard), prompts_(prompts) {}

  // The session's new reads are refused, asked about or read for, as the settings say; the
  // answers reach the program later. Once its program has ended, its reads are forgotten.
  void take_reads(Session& session);
  // The user's answer to the session's question; false when it asked for nothing.
  bool answer_question(SessionId id, bool allow);
  // The clipboard's text for the session's allowed reads.
  void answer_reads(SessionId id, const std::optional<std::string>& text);
  // The session's reads and its question go unanswered.
  void forget(SessionId id);
  // The active terminal's selection to the primary selection.
  void set_primary_from_selection();

 private:
  void read_for(SessionId id);

  AppContext& context_;
  AppClipboard* clipboard_;
  PromptQueue& prompts_;
  ClipboardReadGate reads_;
};

}  // namespace vexa::app
