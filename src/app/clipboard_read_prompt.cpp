// Programs' clipboard reads reach the clipboard only after the user allows them in a prompt
// that names the tab (and, for SSH, the server); a refused read gets no reply at all.
#include "app/app.h"
#include "app/session_ops.h"
#include "base/text.h"

namespace vexa::app {

namespace {

PromptDialog clipboard_read_question(const Session& session) {
  const std::string title = base::text_format(base::TextId::ClipboardReadTitle, {{"tab", session.title}});
  const std::string body = session.ssh ? base::text_format(base::TextId::ClipboardReadBodySsh,
                                                           {{"host", session.ssh->host}})
                                       : std::string(base::text(base::TextId::ClipboardReadBody));
  PromptDialog dialog = prompt_dialog(title, body, std::string(base::text(base::TextId::Allow)),
                                      PromptAction::AnswerClipboardRead{session.id, true});
  const PromptAction deny = PromptAction::AnswerClipboardRead{session.id, false};
  dialog.items.back() = DialogItem{std::string(base::text(base::TextId::Deny)), deny, false, false};
  dialog.dismiss = deny;
  dialog.owner_session = session.id;
  return dialog;
}

}  // namespace

void App::take_clipboard_reads(Session& session) {
  std::vector<vt::ClipboardRead> reads = session.terminal->take_clipboard_reads();
  if (reads.empty() || clipboard_ == nullptr || settings_.clipboard_reads == ClipboardReads::Deny) return;
  switch (clipboard_reads_.add(session.id, std::move(reads))) {
    case ClipboardReadGate::Step::Ask: queue_prompt(clipboard_read_question(session)); break;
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
