// Remote items dragged out of the window: the press that becomes a drag, staging the drag, and
// following it once started.
#include "app/ssh/drag_out.h"
#include "app/model/app_event.h"
#include "app/model/platform_services.h"

#include <algorithm>
#include <cmath>

#include "base/temp_folder_guard.h"
#include "base/text.h"

namespace vexa::app {

namespace {

// As far as a press moves before it is a drag, in points (GTK's own drag threshold).
constexpr double kDragDistance = 8.0;

}  // namespace

bool DragOut::follow_press(PageInput& input, PageStacks& pages, double x, double y) {
  const std::optional<PageInput::RowPress>& press = input.row_press();
  if (!press) return false;
  PageRecord* record = pages.current_page();
  if (record == nullptr || record->serial != press->page) return false;
  const double threshold = kDragDistance * std::max(context_.window().scale_factor(), 1.0);
  if (std::hypot(x - press->x, y - press->y) < threshold) return false;
  auto* browser = dynamic_cast<RemoteFolderPage*>(record->page.get());
  if (browser == nullptr) return false;
  const std::size_t row = press->row;
  // The press is a drag now, whatever comes of it: its release opens nothing.
  input.forget_row_press();
  // The banner may tell why nothing goes.
  if (!prepare(*browser, row)) pages.redraw();
  return true;
}

bool DragOut::prepare(RemoteFolderPage& page, std::size_t row) {
  std::vector<ssh_client::RemoteEntry> items = page.drag_out_items(row);
  if (items.empty()) return false;
  auto staging = base::TempFolderGuard::create("vexa-out-");
  if (!staging) return true;
  const std::string label = items.size() == 1
                                ? items[0].name
                                : base::text_format(base::TextId::SelectedCount,
                                                    {{"count", std::to_string(items.size())}});
  auto drag = transport::OutgoingDrag::create(
      page.server(), std::move(items), std::move(*staging), context_.platform().local_files(),
      [sender = context_.sender()](std::shared_ptr<transport::OutgoingDrag> asked) {
        push_app_event(sender, AppEvent::DragOutFetch{asked});
      });
  std::unique_ptr<DragRequest> request = context_.platform().file_drag_source(drag, label);
  if (!request) return true;
  // A drag prepared earlier and never started goes.
  if (pending_) pending_->cancel();
  request_ = std::move(request);
  pending_ = std::move(drag);
  return true;
}

void DragOut::finished(bool accepted, std::uint64_t drag_number) {
  std::shared_ptr<transport::OutgoingDrag> drag = std::move(pending_);
  pending_.reset();
  if (!drag) return;
  if (!accepted) {
    drag->cancel();
    return;
  }
  started_.emplace_back(drag_number, std::move(drag));
}

void DragOut::fetch(const std::shared_ptr<transport::OutgoingDrag>& drag) {
  if (!drag) return;
  transfers_.enqueue(
      drag->server(), drag->download_job(),
      [&drag](std::shared_ptr<const transport::TransferServer>, transport::TransferJobHandle handle,
              transport::TransferJob, std::shared_ptr<const transport::LocalFileOperations>) {
        return drag->start(std::move(handle));
      });
}

void DragOut::cancel(std::uint64_t drag_number) {
  std::erase_if(started_, [&](const auto& started) {
    if (started.first != drag_number) return false;
    started.second->cancel();
    return true;
  });
}

}  // namespace vexa::app
