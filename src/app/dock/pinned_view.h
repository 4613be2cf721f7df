// The pinned-only view: the live tree narrowed to the docks of the pinned sessions, the full
// layout kept aside and rebuilt on leaving with the ratios dragged meanwhile. Hidden sessions
// stay in the tree (at the first leaf's end) and keep running. PinnedView owns the saved layout
// and the pins it remembers; what every change of the tree ends with is the App's.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/dock/pinned_tree.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"

namespace vexa::app {

class PinnedView {
 public:
  // A rebuilt tree goes up as AppCommand::DockRebuilt.
  PinnedView(AppContext& context, AppCommands& commands) : context_(context), commands_(commands) {}

  bool on() const { return saved_.has_value(); }
  // The full layout while the view is on; its presence is what makes it on.
  std::optional<DockSnapshot>& saved() { return saved_; }
  // (pinned, total) sessions while the view is on.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> counts() const;

  // The window shows only the pinned sessions' docks; the others keep running hidden. False
  // when nothing changed.
  bool toggle();
  bool show_pinned_only();
  bool show_all();
  // Outside the view pins exactly this session and enters it; inside, toggles its pin.
  bool pin_only(SessionId id);
  bool toggle_pin(SessionId id);

 private:
  // `before` is the session that had the focus.
  bool enter(SessionId before);
  void build_tree();
  void restore_tree(DockSnapshot& snapshot);
  void select_visible(SessionId id);
  void refresh_numbers();
  void after_change(SessionId before);

  AppContext& context_;
  AppCommands& commands_;
  std::optional<DockSnapshot> saved_;
  // The pins of the last view, restored by the next entry when nothing is pinned then.
  std::vector<SessionId> remembered_pins_;
};

}  // namespace vexa::app
