// Programs' clipboard reads reach the clipboard only after the user allows them in a question
// that names the tab as the user knows it (for SSH, the server); a refused read gets no reply at
// all. The question opens while the user may be typing into the terminal, so nothing typed can
// allow: Deny is the default, the keys of its first moment are dropped, and Allow has no key
// letter.
#include "app/app.h"
#include "app/model/session_ops.h"
#include "base/text.h"
#include "session/launch_labels.h"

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

void App::take_clipboard_reads(Session& session) {
  std::vector<vt::ClipboardRead> reads = session.terminal->take_clipboard_reads();
  if (reads.empty() || clipboard_ == nullptr || settings_.clipboard_reads == ClipboardReads::Deny) return;
  switch (clipboard_reads_.add(session.id, std::move(reads))) {
    case ClipboardReadGate::Step::Ask:
      prompts_.queue(clipboard_read_question(session));
      break;
    case ClipboardReadGate::Step::Read: read_clipboard_for(session.id); break;
    case ClipboardReadGate::Step::Wait: break;
  }
}

bool App::answer_clipboard_question(SessionId id, bool allow) {
  if (!clipboard_reads_.answer(id, allow, settings_.remember_clipboard_reads)) return false;
  read_clipboard_for(id);
  return true;
}

void App::read_clipboard_for(SessionId id) {
  if (clipboard_ == nullptr) return;
  clipboard_->read_text([sender = sender_, id](std::optional<std::string> text) {
    push_app_event(sender, AppEvent::ClipboardReadText{id, std::move(text)});
  });
}

void App::answer_clipboard_reads(SessionId id, const std::optional<std::string>& text) {
  const std::vector<vt::ClipboardRead> reads = clipboard_reads_.take_answered(id);
  const auto found = find_session_path(window_state_.dock_root, id);
  if (!found) {
    clipboard_reads_.forget(id);
    return;
  }
  Session& session = leaf_at_path(window_state_.dock_root, found->first)->sessions[found->second];
  if (!is_terminal(session)) return;
  for (const vt::ClipboardRead& read : reads) session.terminal->answer_clipboard_read(read, text.value_or(""));
}

}  // namespace vexa::app
