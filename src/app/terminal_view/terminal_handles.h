// TerminalHandles: the touch handles of a terminal pane's selection. A finger on one drags that
// end while the other stays; held past the pane's top or bottom the text scrolls in a row per
// step. Finishing the drag sets the primary selection. It owns the drag under way.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/session.h"
#include "app/terminal_view/terminal_handle_drag.h"
#include "base/clock.h"
#include "render/backend_types.h"

namespace vexa::app {

// What the handles ask of the App.
class TerminalHandleActions {
 public:
  // The active terminal's selection to the primary selection.
  virtual void set_primary_from_selection() = 0;

 protected:
  TerminalHandleActions() = default;
  TerminalHandleActions(const TerminalHandleActions&) = default;
  TerminalHandleActions& operator=(const TerminalHandleActions&) = default;
  ~TerminalHandleActions() = default;
};

class TerminalHandles {
 public:
  TerminalHandles(AppContext& context, TerminalHandleActions& actions)
      : context_(context), actions_(actions) {}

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
  TerminalHandleActions& actions_;
  std::optional<TerminalHandleDrag> drag_;
};

}  // namespace vexa::app
