// Remote items dragged out of the window: a press on a remote folder's row that moves far
// enough becomes a drag of the row's items (or of the selection it is in), staged in a private
// folder of its own and fetched only when the receiving program asks for the files, as a
// download the transfer queue lists.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/ssh/remote_folder_page.h"
#include "base/temp_folder_guard.h"
#include "base/text.h"

namespace vexa::app {

namespace {

// As far as a press moves before it is a drag, in points (GTK's own drag threshold).
constexpr double kDragDistance = 8.0;

}  // namespace

bool App::follow_drag_out(double x, double y) {
  const std::optional<PageInput::RowPress>& press = page_input_.row_press();
  if (!press) return false;
  PageRecord* record = current_page();
  if (record == nullptr || record->serial != press->page) return false;
  const double threshold = kDragDistance * std::max(window_->scale_factor(), 1.0);
  if (std::hypot(x - press->x, y - press->y) < threshold) return false;
  auto* browser = dynamic_cast<RemoteFolderPage*>(record->page.get());
  if (browser == nullptr) return false;
  const std::size_t row = press->row;
  // The press is a drag now, whatever comes of it: its release opens nothing.
  page_input_.forget_row_press();
  std::vector<ssh_client::RemoteEntry> items = browser->drag_out_items(row);
  if (items.empty()) {
    redraw_pages();  // the banner may tell why nothing goes
    return true;
  }
  auto staging = base::TempFolderGuard::create("vexa-out-");
  if (!staging) return true;
  const std::string label =
      items.size() == 1 ? items[0].name
                        : base::text_format(base::TextId::SelectedCount, {{"count", std::to_string(items.size())}});
  auto drag = transport::OutgoingDrag::create(
      browser->server(), std::move(items), std::move(*staging), platform_->local_files(),
      [sender = sender_](std::shared_ptr<transport::OutgoingDrag> asked) {
        push_app_event(sender, AppEvent::DragOutFetch{asked});
      });
  std::unique_ptr<DragRequest> request = platform_->file_drag_source(drag, label);
  if (!request) return true;
  // A drag prepared earlier and never started goes.
  if (drag_out_.pending) drag_out_.pending->cancel();
  drag_out_.request = std::move(request);
  drag_out_.pending = std::move(drag);
  return true;
}

void App::drag_finished(bool accepted, std::uint64_t drag_number) {
  std::shared_ptr<transport::OutgoingDrag> drag = std::move(drag_out_.pending);
  drag_out_.pending.reset();
  if (!drag) return;
  if (!accepted) {
    drag->cancel();
    return;
  }
  drag_out_.started.emplace_back(drag_number, std::move(drag));
}

void App::record_drag_out(const std::shared_ptr<transport::OutgoingDrag>& drag) {
  if (!drag) return;
  remote_files_.transfers.enqueue(drag->server(), drag->download_job(),
                                  [&drag](std::shared_ptr<const transport::TransferServer>, transport::TransferJobHandle handle,
                                          transport::TransferJob, std::shared_ptr<const transport::LocalFileOperations>) {
                                    return drag->start(std::move(handle));
                                  });
}

void App::cancel_drag_out(std::uint64_t drag_number) {
  std::erase_if(drag_out_.started, [&](const auto& started) {
    if (started.first != drag_number) return false;
    started.second->cancel();
    return true;
  });
}

}  // namespace vexa::app
