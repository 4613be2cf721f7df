// OutgoingFileDrag: remote items dragged out of the window to another program. The drag offers
// "text/uri-list"; only when the receiving program reads it are the items fetched (by the
// outgoing drag's worker), and the read answers once they are there, so the main loop never
// waits. The request is made by the platform services and started by the window, which gives
// it the pointer that holds the button.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/model/window_event_handler.h"
#include "transport/outgoing_drag.h"

namespace vexa::host {

class OutgoingFileDrag final : public app::DragRequest {
 public:
  // `label` names what is dragged beside the pointer.
  OutgoingFileDrag(std::shared_ptr<transport::OutgoingDrag> drag, std::string label);

  // Starts the drag from the surface with the device whose button is down. `ended` runs on the
  // UI thread once the drag is over: true when the receiver took the drop. False when GDK
  // could not start it.
  bool begin(GdkSurface* surface, GdkDevice* device, std::function<void(bool dropped)> ended);

 private:
  std::shared_ptr<transport::OutgoingDrag> drag_;
  std::string label_;
};

// The text of a "text/uri-list" for local paths (each line ended by CR LF); a path that cannot
// be made a URI is left out.
[[nodiscard]] std::string uri_list_text(const std::vector<std::string>& paths);

}  // namespace vexa::host
