// Dock tree steps of opening, closing and cycling tabs: where a launched session goes, where
// focus goes after a dock emptied, closing one tab (with the two cases in which the window's
// last session must not simply vanish), and the walk over one leaf's tabs.
#pragma once

#include <cstddef>
#include <optional>
#include <variant>

#include "app/model/dock_tree.h"
#include "app/model/launcher.h"

namespace vexa::app {

struct ReplaceAt {
  DockPath path;
  std::size_t index = 0;
  friend bool operator==(const ReplaceAt&, const ReplaceAt&) = default;
};
struct AddTabAt {
  DockPath path;
  friend bool operator==(const AddTabAt&, const AddTabAt&) = default;
};
struct Nowhere {
  friend bool operator==(const Nowhere&, const Nowhere&) = default;
};
using LaunchPlacement = std::variant<ReplaceAt, AddTabAt, Nowhere>;

// The focused dock's active tab is replaced; a dock whose only tab is the home page gets the
// session in its place; any other dock gets a new tab.
[[nodiscard]] LaunchPlacement launch_placement(const DockNode& root, const DockPath& focused,
                                               const LaunchRequest& request);

// Appends the route to the leftmost (first-child-first) leaf with sessions below `node`; the path
// is unchanged when there is none.
bool find_first_nonempty_leaf(const DockNode& node, DockPath& path);
[[nodiscard]] std::optional<DockPath> first_nonempty_leaf_path(const DockNode& root);

struct TabRemoval {
  struct NotFound {};
  // The window's only session, not a browser pane: nothing removed.
  struct LastSession {};
  // The window's only session is a browser pane: the caller puts a home page in its place.
  struct ReplaceLast {
    DockPath path;
    std::size_t index = 0;
    LaunchRequest request;
  };
  // Removed and dropped; `collapsed` when its leaf emptied and left the tree.
  struct Removed {
    DockPath focus_path;
    bool collapsed = false;
  };
  std::variant<NotFound, LastSession, ReplaceLast, Removed> value;
};

// Closes the tab at (path, index). The removed session is dropped here: its terminal first,
// then its transport.
TabRemoval close_session_at(DockNode& root, const DockPath& path, std::size_t index);

struct TabPosition {
  DockPath path;
  std::size_t index = 0;
  friend bool operator==(const TabPosition&, const TabPosition&) = default;
};

// The tab positions begin .. end of one leaf, in order, each with its own copy of the path.
class LeafTabWalk {
 public:
  LeafTabWalk(DockPath path, std::size_t begin, std::size_t end)
      : path_(std::move(path)), next_(begin), end_(end) {}
  std::optional<TabPosition> next();

 private:
  DockPath path_;
  std::size_t next_;
  std::size_t end_;
};

}  // namespace vexa::app
