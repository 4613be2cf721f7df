// The work file pages ask of the App: requests to a server's file worker, jobs for the transfer
// queue, and the queue's news handed to every page.
#include <variant>

#include "app/app.h"
#include "transport/remote_files_workers.h"
#include "base/overloaded.h"
#include "base/text.h"

namespace vexa::app {

bool App::run_remote_files_request(PageRequest::RemoteFiles request) {
  transport::submit_remote_files_request(*remote_files_.hub, std::move(request.server), request.request,
                                         std::move(request.cancel), std::move(request.operation));
  return false;
}

bool App::enqueue_transfers(PageRequest::EnqueueTransfers request) {
  for (auto& job : request.jobs) remote_files_.transfers.enqueue(request.server, std::move(job));
  // The jobs are queued before the page closes. Without then_close the page stays and the result
  // is false; an empty job list can still close it.
  return request.then_close && close_current_page();
}

bool App::pick_local(const PageRequest::PickLocal& pick) {
  const bool asked = pick.folder ? platform_->pick_folder(pick.request) : platform_->pick_files(pick.request);
  if (asked) {
    // The entry marks this request as a file page's, which is how take_picker_outcome knows to
    // gather its files; clear() drops leftovers under a reused id.
    remote_files_.picks[pick.request].clear();
  } else {
    // No entry is made for a refused pick, so the error is posted as a finished LocalPickResult.
    push_app_event(sender_, AppEvent::PageTask{LocalPickResult{
                                pick.request,
                                std::unexpected(base::text_string(base::TextId::NoFileChooser))}});
  }
  return false;
}

void App::take_picker_outcome(PickerOutcome outcome) {
  const auto pending = remote_files_.picks.find(outcome.request);
  if (pending == remote_files_.picks.end()) {
    deliver_page_result(std::move(outcome));
    return;
  }
  // A file page takes its pick whole: the files as they come, then the end.
  std::optional<std::expected<std::vector<transport::LocalItem>, std::string>> picked;
  std::visit(base::Overloaded{
                 [&](PickerOutcome::File& file) {
                   // A file leaves picked unset, so the entry waits for more: two files and then
                   // FilesDone give one result of two items on the third call.
                   pending->second.push_back({file.path.string(), std::move(file.name), file.size, false});
                 },
                 [&](PickerOutcome::FilesDone&) { picked = std::move(pending->second); },
                 [&](PickerOutcome::Folder& folder) {
                   picked = std::vector<transport::LocalItem>{{std::move(folder.path), std::move(folder.name), 0, false}};
                 },
                 [&](PickerOutcome::Closed& closed) {
                   if (closed.message) {
                     picked = std::unexpected(std::move(*closed.message));
                   } else {
                     // Closing without a message is no error: the page gets an empty list, and
                     // files gathered so far are dropped.
                     picked = std::vector<transport::LocalItem>{};
                   }
                 },
             },
             outcome.value);
  if (!picked) return;
  remote_files_.picks.erase(pending);
  deliver_page_result(LocalPickResult{outcome.request, std::move(*picked)});
}

void App::offer_transfer_update() {
  assert_ui_thread();
  const TransferUpdate update{remote_files_.transfers.snapshot(), remote_files_.transfers.take_finished()};
  follow_hand_offs(update);
  const PageRecord* current = current_page();
  // Serial 0 stands for no current page. It is read before any answer runs, since an answer may
  // change which page is current.
  const std::uint64_t current_serial = current != nullptr ? current->serial : 0;
  std::vector<std::pair<std::uint64_t, AppAction>> answers;
  pages_.for_each([&](PageRecord& record) {
    // Each page gets its own copy, so what one does to its slot can't reach the next.
    std::optional<PageEvent> slot(update);
    AppAction answer = record.page->on_task_result(slot);
    if (!answer.is_none()) answers.emplace_back(record.serial, std::move(answer));
  });
  // Answers run only after the walk, as they may open or close pages. With page 7 current, its
  // answer is performed whole, while page 4's counts only if it is a Request and is otherwise
  // dropped.
  for (auto& [serial, answer] : answers) {
    if (serial == current_serial) {
      perform_action(std::move(answer));
    } else if (auto* request = std::get_if<AppAction::Request>(&answer.value)) {
      run_page_request(std::move(request->request));
    }
  }
  redraw_pages();
}

}  // namespace vexa::app
