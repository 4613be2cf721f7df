// Background results for pages and the work pages ask of the App. A result goes to the first
// page that takes it, current stack first, each stack from the top down; only the current page's
// answer is carried out at once, a page below the top gets its answer back to keep.
#include <variant>

#include "app/app.h"
#include "base/overloaded.h"
#include "transport/remote_files_workers.h"

namespace vexa::app {

using base::Overloaded;

// Offers the event to the pages until one takes it, then carries out that page's answer. An empty
// return means some page took the event; otherwise the caller gets it back unchanged in the slot.
std::optional<PageEvent> App::deliver_page_result(PageEvent event) {
  assert_ui_thread();
  if (const auto* job = std::get_if<ContainerJobResult>(&event)) forget_gone_containers(*job);
  // A TextProgress result leaves its request pending, since more results are to come under the
  // same number. Any other result ends the request, whether or not a page takes it.
  if (const auto* files = std::get_if<RemoteFilesTaskResult>(&event);
      files != nullptr && !std::holds_alternative<transport::remote_files_results::TextProgress>(files->result)) {
    remote_files_.hub->pending.erase(files->request);
  }
  // The current page is noted before any page sees the event, so the comparison with the taker
  // further down refers to the page that was on top on arrival.
  const PageRecord* current = current_page();
  const std::uint64_t current_serial = current != nullptr ? current->serial : 0;
  std::optional<PageEvent> slot(std::move(event));
  std::uint64_t taker = 0;
  AppAction answer;
  // A page takes the event by emptying the slot; a slot that is still full sends the search on to
  // the page below. Each offer overwrites answer, so after a hit it holds the taker's answer.
  const auto offer = [&](PageList& list) {
    for (auto record = list.rbegin(); record != list.rend(); ++record) {
      answer = record->page->on_task_result(slot);
      if (slot) continue;
      page_row_count(*record);
      take_page_row_focus(*record);
      taker = record->serial;
      return true;
    }
    return false;
  };
  // App pages are asked before session pages, and the session lists follow in the order the map
  // yields them.
  bool taken = offer(pages_.app_stack());
  for (auto& [id, list] : pages_.session_pages()) {
    if (taken) break;
    taken = offer(list);
  }
  if (!taken) return slot;
  redraw_pages();
  // The current page may answer with any action. From another page only a Request is run, as
  // background work does not depend on which page is on top; its other answers, such as a
  // PushPage, are not carried out.
  if (taker == current_serial) {
    perform_action(std::move(answer));
  } else if (auto* request = std::get_if<AppAction::Request>(&answer.value)) {
    run_page_request(std::move(request->request));
  }
  return std::nullopt;
}

bool App::run_page_request(PageRequest request) {
  return std::visit(
      Overloaded{
          [&](PageRequest::ReconnectSession& reconnect) {
            return reconnect_session(reconnect.session);
          },
          [&](PageRequest::RemoteFiles& files) {
            return run_remote_files_request(std::move(files));
          },
          [&](PageRequest::EnqueueTransfers& jobs) { return enqueue_transfers(std::move(jobs)); },
          [&](PageRequest::PickLocal& pick) { return pick_local(pick); },
          [&](PageRequest::AnswerTransfer& answer) {
            remote_files_.transfers.answer(answer.job, answer.answer);
            return false;
          },
          [&](PageRequest::ShowTransferDetails& show) { return show_transfer_details(show.job); },
          [&](PageRequest::PickFiles& pick) { return platform_->pick_files(pick.request); },
          [&](PageRequest::PickFolder& pick) { return platform_->pick_folder(pick.request); },
          [&](PageRequest::RevealSettingsFile&) {
            platform_->reveal_settings_file();
            return false;
          },
          [&](PageRequest::RunContainerJob& run) {
            return run_container_job(run.request, std::move(run.job));
          },
          [&](PageRequest::CancelContainerJob& cancel) {
            return cancel_container_job(cancel.request);
          },
          [&](PageRequest::OpenTab& open) {
            // The tab goes to the dock that has focus now, whatever target the request carried.
            open.request.dock_target = window_state_.focused_path;
            return launch(std::move(open.request));
          },
          [&](PageRequest::PasteIntoTerminal& paste) {
            return paste_into_active_terminal(paste.text);
          },
      },
      request.value);
}

}  // namespace vexa::app
