// Remote items dragged out of the window: a press on a remote folder's row that moves far
// enough becomes the drag of the row's items (or of the selection the row is in), staged in a
// private folder of its own and fetched only when the receiving program asks for the files, as
// a download the transfer queue lists. DragOut owns the drag prepared for the window to start
// and those the window started, by the number it gave them; a started drag stays while the
// receiver may still copy its files, and one that ended without a drop is cancelled and let go
// of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/model/app_context.h"
#include "app/model/transfer_queue.h"
#include "app/model/window_event_handler.h"
#include "app/pages/page_input.h"
#include "app/pages/page_stacks.h"
#include "app/ssh/remote_folder_page.h"
#include "transport/outgoing_drag.h"

namespace vexa::app {

class DragOut {
 public:
  DragOut(AppContext& context, TransferQueue& transfers)
      : context_(context), transfers_(transfers) {}

  // A move with the left button held since a press on a remote folder's row (the page input's):
  // once it has gone far enough, the row's items are dragged out of the window. True when the
  // press became a drag.
  bool follow_press(PageInput& input, PageStacks& pages, double x, double y);
  // The request the window starts, handed over once.
  std::unique_ptr<DragRequest> take_request() { return std::move(request_); }
  // The window started the prepared drag under the number, or it went nowhere.
  void finished(bool accepted, std::uint64_t drag_number);
  // The started drag ended without a drop.
  void cancel(std::uint64_t drag_number);
  // The receiver asked for a drag's files: their download is a transfer of the queue.
  void fetch(const std::shared_ptr<transport::OutgoingDrag>& drag);

 private:
  // Prepares the drag of the row's items for the window to start, in place of one prepared
  // earlier and never started; false when the row has nothing to drag.
  bool prepare(RemoteFolderPage& page, std::size_t row);

  AppContext& context_;
  TransferQueue& transfers_;
  std::unique_ptr<DragRequest> request_;  // taken by the window
  std::shared_ptr<transport::OutgoingDrag> pending_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<transport::OutgoingDrag>>> started_;
};

}  // namespace vexa::app
