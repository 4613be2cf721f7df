/*
 * Carries the file pages' requests down to the worker hub, the transfer queue and the platform's
 * pickers, and brings the outcomes back up. A pick lives from pick_local to the outcome that ends
 * it, and its entry in picks_ is what tells a gathered pick from one handed on as it comes. News
 * of the queue is taken as one update, shown first to the hand-offs and then to the pages, and
 * their answers are sent as commands once all pages have been asked.
 */
#include "app/ssh/remote_files_requests.h"
#include "app/model/app_command.h"
#include "app/model/platform_services.h"

#include <algorithm>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/ssh/transfer_details.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "transport/remote_files_workers.h"

namespace vexa::app {

bool RemoteFilesRequests::run(PageRequest::RemoteFiles request) {
  transport::submit_remote_files_request(*state_.hub, std::move(request.server), request.request,
                                         std::move(request.cancel), std::move(request.operation));
  return false;
}

bool RemoteFilesRequests::enqueue(PageRequest::EnqueueTransfers request) {
  for (auto& job : request.jobs) state_.transfers.enqueue(request.server, std::move(job));
  // The page closes after its jobs are queued, and close_current is not called at all unless
  // then_close is set.
  return request.then_close && pages_.close_current();
}

bool RemoteFilesRequests::pick_local(const PageRequest::PickLocal& pick) {
  PlatformServices& platform = context_.platform();
  const bool asked =
      pick.folder ? platform.pick_folder(pick.request) : platform.pick_files(pick.request);
  if (asked) {
    // The entry itself marks the pick as waiting, even while it holds no file; clearing it drops
    // files left under a reused number.
    picks_[pick.request].clear();
  } else {
    // With no picker open there is no entry to wait on. The error goes through the event queue, so
    // the asking page gets it after this call has returned.
    push_app_event(
        context_.sender(),
        AppEvent::PageTask{LocalPickResult{
            pick.request, std::unexpected(base::text_string(base::TextId::NoFileChooser))}});
  }
  return false;
}

void RemoteFilesRequests::take_picker_outcome(PickerOutcome outcome) {
  const auto pending = picks_.find(outcome.request);
  if (pending == picks_.end()) {
    pages_.deliver(std::move(outcome));
    return;
  }
  // A file page takes its pick whole: the files as they come, then the end.
  std::optional<std::expected<std::vector<transport::LocalItem>, std::string>> picked;
  std::visit(
      base::Overloaded{
          [&](PickerOutcome::File& file) {
            // A file leaves picked unset, so the function returns below and the entry stays for
            // the next outcome.
            pending->second.push_back({file.path.string(), std::move(file.name), file.size, false});
          },
          [&](PickerOutcome::FilesDone&) { picked = std::move(pending->second); },
          [&](PickerOutcome::Folder& folder) {
            // A folder ends the pick at once, as a list of one item with size 0.
            picked = std::vector<transport::LocalItem>{
                {std::move(folder.path), std::move(folder.name), 0, false}};
          },
          [&](PickerOutcome::Closed& closed) {
            if (closed.message) {
              picked = std::unexpected(std::move(*closed.message));
            } else {
              // Closing without a message gives an empty list, even when files had already come
              // in.
              picked = std::vector<transport::LocalItem>{};
            }
          },
      },
      outcome.value);
  if (!picked) return;
  // The entry goes before the delivery, so a late outcome with the same number is passed on as it
  // came.
  picks_.erase(pending);
  pages_.deliver(LocalPickResult{outcome.request, std::move(*picked)});
}

void RemoteFilesRequests::result_delivered(const RemoteFilesTaskResult& result) {
  // Progress leaves the request pending because its final result is still to come.
  if (!std::holds_alternative<transport::remote_files_results::TextProgress>(result.result)) {
    state_.hub->pending.erase(result.request);
  }
}

void RemoteFilesRequests::offer_transfer_update() {
  const TransferUpdate update{state_.transfers.snapshot(), state_.transfers.take_finished()};
  hand_offs_.follow(update);
  const PageRecord* current = pages_.current_page();
  const std::uint64_t current_serial = current != nullptr ? current->serial : 0;
  std::vector<std::pair<std::uint64_t, AppAction>> answers;
  pages_.for_each([&](PageRecord& record) {
    // Each page gets its own copy, so one that moves the event out of the slot takes nothing from
    // the next.
    std::optional<PageEvent> slot(update);
    AppAction answer = record.page->on_task_result(slot);
    if (!answer.is_none()) answers.emplace_back(record.serial, std::move(answer));
  });
  // Only the current page's answer is carried out whole; another page's only for the work it
  // asks of the App.
  for (auto& [serial, answer] : answers) {
    if (serial == current_serial || std::holds_alternative<AppAction::Request>(answer.value)) {
      commands_.send(AppCommand::Perform{std::move(answer)});
    }
  }
  pages_.redraw();
}

bool RemoteFilesRequests::show_transfer_details(std::uint64_t job) {
  const std::vector<TransferView> views = state_.transfers.snapshot();
  const auto view =
      std::find_if(views.begin(), views.end(), [&](const TransferView& v) { return v.id == job; });
  if (view == views.end()) return false;
  TransferDetails details = transfer_details(*view, base::wall_clock_now(context_.clock()));
  PromptDialog dialog = notice_dialog(std::move(details.title), std::move(details.body));
  // The state's buttons go before the closing one.
  std::vector<DialogItem> items;
  for (TransferDetailsButton& button : details.buttons) {
    PromptAction action =
        std::visit(base::Overloaded{
                       [](TransferDetailsButton::CopyPath& copy) -> PromptAction {
                         return PromptAction::CopyText{std::move(copy.path)};
                       },
                       [](TransferDetailsButton::Command& command) -> PromptAction {
                         return PromptAction::TransferCommand{command.entry_id, command.code};
                       },
                   },
                   button.action);
    // The first button alone is primary. With two details buttons and a closing one, the flags are
    // true, false, false; with no details buttons the closing one gets true.
    items.push_back(DialogItem{std::move(button.label), std::move(action), items.empty(), false});
  }
  for (DialogItem& item : dialog.items) {
    item.primary = items.empty();
    items.push_back(std::move(item));
  }
  dialog.items = std::move(items);
  return prompts_.queue(std::move(dialog));
}

// One code carries two sets of meanings: the named commands are matched first, and what remains up
// to Cancel is read as a conflict answer. The commands must therefore lie outside the range of the
// answers.
bool RemoteFilesRequests::run_transfer_command(std::uint64_t job, std::uint8_t code) {
  TransferQueue& queue = state_.transfers;
  switch (code) {
    case transfer_command::kCancelRunning:
      queue.cancel(job);
      break;
    case transfer_command::kRetry:
      (void)queue.retry(job);
      break;
    case transfer_command::kClearFinished:
      queue.clear_finished();
      break;
    default:
      if (code > static_cast<std::uint8_t>(transport::ConflictAnswer::Cancel)) return false;
      queue.answer(job, static_cast<transport::ConflictAnswer>(code));
      break;
  }
  return false;
}

}  // namespace vexa::app
