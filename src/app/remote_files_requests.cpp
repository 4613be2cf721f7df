// The work file pages ask of the App: requests to a server's file worker, jobs for the transfer
// queue, and the queue's news handed to every page.
#include <variant>

#include "app/app.h"
#include "base/text.h"

namespace vexa::app {

bool App::run_remote_files_request(PageRequest::RemoteFiles request) {
  transport::submit_remote_files_request(remote_files_.hub, std::move(request.server), request.request,
                                         std::move(request.cancel), std::move(request.operation));
  return false;
}

bool App::enqueue_transfers(PageRequest::EnqueueTransfers request) {
  for (auto& job : request.jobs) remote_files_.transfers.enqueue(request.server, std::move(job));
  return request.then_close && close_current_page();
}

bool App::pick_local(const PageRequest::PickLocal& pick) {
  const std::uint64_t request = pick.request;
  const bool asked = platform_->pick_local(pick.folder, [sender = sender_, request](auto picked) {
    push_app_event(sender, AppEvent::PageTask{LocalPickResult{request, std::move(picked)}});
  });
  if (!asked) {
    push_app_event(sender_, AppEvent::PageTask{LocalPickResult{
                                request, std::unexpected(std::string(base::text(base::TextId::NoFileChooser)))}});
  }
  return false;
}

void App::offer_transfer_update() {
  assert_ui_thread();
  const TransferUpdate update{remote_files_.transfers.snapshot(), remote_files_.transfers.take_finished()};
  const PageRecord* current = current_page();
  const std::uint64_t current_serial = current != nullptr ? current->serial : 0;
  std::vector<std::pair<std::uint64_t, AppAction>> answers;
  pages_.for_each([&](PageRecord& record) {
    std::optional<PageEvent> slot(update);
    AppAction answer = record.page->on_task_result(slot);
    if (!answer.is_none()) answers.emplace_back(record.serial, std::move(answer));
  });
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
