// The details dialog of a transfer job and what its buttons do to the queue.
#include <algorithm>
#include <variant>

#include "app/app.h"
#include "app/ssh/transfer_details.h"
#include "base/overloaded.h"

namespace vexa::app {

bool App::show_transfer_details(std::uint64_t job) {
  const std::vector<TransferView> views = remote_files_.transfers.snapshot();
  const auto view = std::find_if(views.begin(), views.end(), [&](const TransferView& v) { return v.id == job; });
  if (view == views.end()) return false;
  TransferDetails details = transfer_details(*view, base::wall_clock_now(clock_));
  PromptDialog dialog = notice_dialog(std::move(details.title), std::move(details.body));
  // The state's buttons go before the closing one.
  std::vector<DialogItem> items;
  for (TransferDetailsButton& button : details.buttons) {
    PromptAction action = std::visit(
        base::Overloaded{
            [](TransferDetailsButton::CopyPath& copy) -> PromptAction { return PromptAction::CopyText{std::move(copy.path)}; },
            [](TransferDetailsButton::Command& command) -> PromptAction {
              return PromptAction::TransferCommand{command.entry_id, command.code};
            },
        },
        button.action);
    items.push_back(DialogItem{std::move(button.label), std::move(action), items.empty(), false});
  }
  for (DialogItem& item : dialog.items) {
    item.primary = items.empty();
    items.push_back(std::move(item));
  }
  dialog.items = std::move(items);
  return prompts_.queue(std::move(dialog));
}

bool App::run_transfer_command(std::uint64_t job, std::uint8_t code) {
  TransferQueue& queue = remote_files_.transfers;
  switch (code) {
    case transfer_command::kCancelRunning: queue.cancel(job); break;
    case transfer_command::kRetry: (void)queue.retry(job); break;
    case transfer_command::kClearFinished: queue.clear_finished(); break;
    default:
      if (code > static_cast<std::uint8_t>(transport::ConflictAnswer::Cancel)) return false;
      queue.answer(job, static_cast<transport::ConflictAnswer>(code));
      break;
  }
  return false;
}

}  // namespace vexa::app
