// Programs' clipboard reads reach the clipboard only after the user allows them in a question
// that names the tab as the user knows it (for SSH, the server); a refused read gets no reply at
// all. The question opens while the user may be typing into the terminal, so nothing typed can
// allow: Deny is the default, the keys of its first moment are dropped, and Allow is reached
// only by the pointer (no key letter, and the focus passes it by). A read whose program has
// ended, or whose tab has gone, is dropped with its question, which would ask on behalf of a
// program no longer there. The primary selection is set from a finished mouse selection, and a
// middle click pastes it like any paste.
#include "app/pages/terminal_clipboard.h"
#include "app/model/settings.h"
#include "app/model/window_state.h"

#include "app/model/app_event.h"
#include "app/model/session_ops.h"
#include "app/terminal_view/primary_selection.h"
#include "base/text.h"
#include "session/launch_labels.h"
#include "session/transport_session.h"

namespace vexa::app {

namespace {

// The tab's own name: what the user named it or opened it as, never a title its program set.
std::string tab_own_name(const Session& session) {
  if (session.ssh) return session.ssh->host;
  if (session.rename) return *session.rename;
  if (session.origin && session.origin->label) return *session.origin->label;
  const auto* shell =
      session.origin ? std::get_if<session::ShellKind>(&session.origin->target) : nullptr;
  return shell ? session::session_kind_title(*shell) : base::text_string(base::TextId::Untitled);
}

PromptDialog clipboard_read_question(const Session& session) {
  PromptDialog dialog = allow_deny_question(
      base::text_format(base::TextId::ClipboardReadTitle, {{"tab", tab_own_name(session)}}),
      session.ssh ? base::text_format(base::TextId::ClipboardReadBodySsh, {{"host", session.ssh->host}})
                  : base::text_string(base::TextId::ClipboardReadBody),
      PromptAction::AnswerClipboardRead{session.id, true}, PromptAction::AnswerClipboardRead{session.id, false});
  dialog.owner_session = session.id;
  return dialog;
}

}  // namespace

void TerminalClipboard::take_reads(Session& session) {
  std::vector<vt::ClipboardRead> reads = session.terminal->take_clipboard_reads();
  if (session.transport && session.transport->exited()) {
    forget(session.id);
    return;
  }
  if (reads.empty() || clipboard_ == nullptr || context_.settings().clipboard_reads == ClipboardReads::Deny) return;
  switch (reads_.add(session.id, std::move(reads))) {
    case ClipboardReadGate::Step::Ask:
      prompts_.queue(clipboard_read_question(session));
      break;
    case ClipboardReadGate::Step::Read: read_for(session.id); break;
    case ClipboardReadGate::Step::Wait: break;
  }
}

void TerminalClipboard::forget(SessionId id) {
  if (!reads_.forget(id)) return;
  prompts_.withdraw([id](const PromptDialog& dialog) {
    const auto* answer =
        dialog.dismiss ? std::get_if<PromptAction::AnswerClipboardRead>(&dialog.dismiss->value) : nullptr;
    return answer != nullptr && answer->session == id;
  });
}

bool TerminalClipboard::answer_question(SessionId id, bool allow) {
  if (!reads_.answer(id, allow, context_.settings().remember_clipboard_reads)) return false;
  read_for(id);
  return true;
}

void TerminalClipboard::read_for(SessionId id) {
  if (clipboard_ == nullptr) return;
  clipboard_->read_text([sender = context_.sender(), id](std::optional<std::string> text) {
    push_app_event(sender, AppEvent::ClipboardReadText{id, std::move(text)});
  });
}

void TerminalClipboard::answer_reads(SessionId id, const std::optional<std::string>& text) {
  const std::vector<vt::ClipboardRead> reads = reads_.take_answered(id);
  DockNode& root = context_.window_state().dock_root;
  const auto found = find_session_path(root, id);
  if (!found) {
    reads_.forget(id);
    return;
  }
  Session& session = leaf_at_path(root, found->first)->sessions[found->second];
  if (!is_terminal(session)) return;
  for (const vt::ClipboardRead& read : reads) session.terminal->answer_clipboard_read(read, text.value_or(""));
}

void TerminalClipboard::set_primary_from_selection() {
  set_primary_selection(clipboard_, context_.window_state().active_session());
}

}  // namespace vexa::app
