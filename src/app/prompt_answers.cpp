// What a prompt's answer does: the App carries out the action the chosen item (or a dialog
// closed unanswered) hands back, and gives the prompts the few calls they make into it.
#include <variant>

#include "app/app.h"
#include "base/overloaded.h"

namespace vexa::app {

PromptHooks App::prompt_hooks() {
  return {
      .carry_out = [this](PromptAction action) { return complete_prompt(std::move(action)); },
      .keyboard_in_use = [this] { return keys_.keyboard_in_use(); },
      .close_menu = [this] { close_dialog(); },
      .current_page = [this]() -> std::optional<std::uint64_t> {
        const PageRecord* page = current_page();
        if (page == nullptr) return std::nullopt;
        return page->serial;
      },
      .page_exists = [this](std::uint64_t serial) { return pages_.find(serial) != nullptr; },
      .hit_test = [this](float x, float y) { return hit_test(x, y, false); },
  };
}

bool App::complete_prompt(PromptAction action) {
  assert_ui_thread();
  return std::visit(
      base::Overloaded{
          [&](PromptAction::CloseSession& close) {
            const auto found = find_session_path(window_state_.dock_root, close.session);
            return found && close_tab(found->first, found->second);
          },
          [&](PromptAction::CloseSessions& close) {
            bool any = false;
            for (const SessionId id : close.sessions) {
              if (const auto found = find_session_path(window_state_.dock_root, id)) {
                any |= close_tab(found->first, found->second);
              }
            }
            return any;
          },
          [&](PromptAction::Quit& quit) {
            push_app_event(sender_, AppEvent::Quit{quit.reason});
            return true;
          },
          [&](PromptAction::OpenUrl& open) { return platform_->open_url(open.url); },
          [&](PromptAction::InsertText& insert) { return insert_into_focused_target(insert.text); },
          [&](PromptAction::AnswerClipboardRead& answer) {
            return answer_clipboard_question(answer.session, answer.allow);
          },
          [&](PromptAction::RunPageAction& run) {
            // The page that asked; the prompt was tied to it when it opened.
            return run_page_action(run.action, run.selection);
          },
          [&](PromptAction::TrustHostKey& trust) {
            return ssh_events_.trust_host_key(trust.session, trust.prompt);
          },
          [&](PromptAction::TransferCommand& command) {
            return remote_requests_.run_transfer_command(command.job, command.code);
          },
          [&](PromptAction::CopyText& copy) {
            return clipboard_ != nullptr && clipboard_->write_text(copy.text);
          },
          [&](PromptAction::UploadHandOff& upload) {
            return upload_hand_off(upload.hand_off, upload.replace);
          },
          [&](PromptAction::DropHandOff& drop) { return drop_hand_off(drop.hand_off); },
          [&](PromptAction::AnswerBrowserPermission& answer) {
            return browser_.answer_permission(answer.request, answer.allow);
          },
      },
      action.value);
}

}  // namespace vexa::app
