// Remote items dragged out of the window: a press on a remote folder's row that moves far
// enough becomes a drag of the row's items (drag_out.h). The press is the page road's, so this
// step stays with the App.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/ssh/remote_folder_page.h"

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
  // The banner may tell why nothing goes.
  if (!drag_out_.prepare(*browser, row)) redraw_pages();
  return true;
}

}  // namespace vexa::app
