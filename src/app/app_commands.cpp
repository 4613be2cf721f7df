// The features' commands (app_command.h), carried out in one place.
#include <utility>
#include <variant>

#include "app/app_core.h"
#include "app/input/shortcut_match.h"
#include "base/overloaded.h"

namespace vexa::app {

bool AppCore::send(AppCommand command) {
  assert_ui_thread();
  return run(std::move(command));
}

bool AppCore::run(AppCommand command) {
  return std::visit(
      base::Overloaded{
          [&](AppCommand::Relayout&) {
            relayout();
            return true;
          },
          [&](AppCommand::RunCommand& run) {
            return dispatch_shortcut(ShortcutMatch{run.command}, KeyEvent{});
          },
          [&](AppCommand::CloseTab& close) { return close_tab(close.path, close.index); },
          [&](AppCommand::ConfirmCloseTab& close) {
            return confirm_close_tab(close.path, close.index);
          },
          [&](AppCommand::CloseTabs& close) { return close_sessions(close.sessions); },
          [&](AppCommand::ConfirmCloseTabs& close) {
            return confirm_close_tabs(std::move(close.sessions), close.ssh_count);
          },
          [&](AppCommand::Perform& perform) { return perform_action(std::move(perform.action)); },
          [&](AppCommand::Launch& asked) { return launch(std::move(asked.request)); },
          [&](AppCommand::OpenSession& open) { return open_launch(open.request); },
          [&](AppCommand::ActivateSession& activate) { return activate_session(activate.session); },
          [&](AppCommand::Quit&) {
            if (request_quit()) push_app_event(sender_, AppEvent::Quit{QuitReason::Close});
            return true;
          },
          [&](AppCommand::Answer& answer) { return complete_prompt(std::move(answer.action)); },
      },
      command.value);
}

}  // namespace vexa::app
