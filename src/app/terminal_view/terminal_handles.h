// TerminalHandles: the touch handles of a terminal pane's selection. A finger on one drags that
// end while the other stays; held past the pane's top or bottom the text scrolls in a row per
// step. Finishing the drag sets the primary selection. It owns the drag under way.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/model/app_clipboard.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/session.h"
#include "app/terminal_view/terminal_handle_drag.h"
#include "base/clock.h"
#include "render/backend_types.h"

namespace vexa::app {

class TerminalHandles {
 public:
  // `clipboard`: where a finished drag sets the primary selection; none in tests.
  TerminalHandles(AppContext& context, AppClipboard* clipboard)
      : context_(context), clipboard_(clipboard) {}

  // A finger on a handle of a laid-out terminal's selection (touch mode only) takes it and
  // focuses its pane; false when no handle is in reach.
  bool grab(double x, double y);
  bool drag(double x, double y);
  [[nodiscard]] bool dragging() const { return drag_.has_value(); }
  bool autoscroll(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> deadline() const;
  // Ends the drag and sets the primary selection; false when none was under way.
  bool finish();
  // Drops the drag as it is; true when one was under way.
  bool cancel() { return std::exchange(drag_, std::nullopt).has_value(); }
  // In touch mode, the handles of the session's selection, in its pane's pixels.
  void draw(const Session& session, std::vector<render::ShapeVertex>& out) const;

 private:
  AppContext& context_;
  AppClipboard* clipboard_;
  std::optional<TerminalHandleDrag> drag_;
};

}  // namespace vexa::app
