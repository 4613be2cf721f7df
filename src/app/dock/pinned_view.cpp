// The pinned-only view's steps: entering, leaving, and the pins changed inside it.
#include "app/dock/pinned_view.h"
#include "app/model/app_command.h"
#include "app/model/window_state.h"

#include <algorithm>
#include <utility>

namespace vexa::app {
namespace {

bool any_pinned(const DockNode& root) {
  bool found = false;
  for_each_session(root, [&](const Session& s) { found |= s.pinned; });
  return found;
}

// Appending puts the unpinned sessions after the pinned ones when the view is built, which keeps
// the visible tabs' indexes the same as the leaf's own.
void append_to_first_leaf(DockNode& root, std::vector<Session>& sessions) {
  DockLeaf* first = leaf_at_path(root, first_leaf_path(root));
  for (Session& s : sessions) first->sessions.push_back(std::move(s));
}

}  // namespace

bool PinnedView::toggle() { return saved_ ? show_all() : show_pinned_only(); }

bool PinnedView::show_pinned_only() { return enter(context_.window_state().active_session().id); }

// `before` is the session that was active before the whole operation and is only handed on to
// DockRebuilt; pin_only has already moved the selection by the time it calls this.
bool PinnedView::enter(SessionId before) {
  DockNode& root = context_.window_state().dock_root;
  if (saved_ || count_sessions(root) < 2) return false;
  if (!any_pinned(root)) {
    // The remembered pins are used up by one entry. Ids of sessions closed since then match
    // nothing, so there may still be no pin afterwards.
    const std::vector<SessionId> remembered = std::exchange(remembered_pins_, {});
    for_each_session(root, [&](Session& s) {
      s.pinned = std::find(remembered.begin(), remembered.end(), s.id) != remembered.end();
    });
  }
  if (!any_pinned(root)) {
    // With no pin to go by, the focused session is pinned, so the narrowed tree has at least one
    // visible tab.
    context_.window_state().focused_leaf_mut().active_session_mut().pinned = true;
  }
  const SessionId noted = context_.window_state().active_session().id;
  // The full layout has to be recorded before build_tree, which takes the tree apart.
  DockSnapshot snapshot = snapshot_dock_tree(root);
  build_tree();
  saved_ = std::move(snapshot);
  select_visible(noted);
  after_change(before);
  return true;
}

bool PinnedView::show_all() {
  if (!saved_) return false;
  DockSnapshot snapshot = std::move(*saved_);
  saved_.reset();
  const SessionId before = context_.window_state().active_session().id;
  // The pins are collected and cleared only after the restore: carry_split_ratios needs them to
  // match narrowed splits to saved ones, and without them it would carry no ratio.
  restore_tree(snapshot);
  std::vector<SessionId> pins;
  for_each_session(context_.window_state().dock_root, [&](Session& s) {
    if (s.pinned) pins.push_back(s.id);
    s.pinned = false;
  });
  remembered_pins_ = std::move(pins);
  select_visible(before);
  after_change(before);
  return true;
}

// Goes back to the full tree, flips the pin there and narrows again, so a newly pinned session
// turns up in its own dock and not in the first leaf, where hidden ones wait.
bool PinnedView::toggle_pin(SessionId id) {
  if (!saved_) return false;
  DockSnapshot snapshot = std::move(*saved_);
  saved_.reset();
  const SessionId before = context_.window_state().active_session().id;
  // The pins as they were, so the narrowed tree's ratios map onto the full layout.
  restore_tree(snapshot);
  bool pinned = false;
  if (Session* s = find_session_by_id_mut(context_.window_state().dock_root, id)) {
    s->pinned = !s->pinned;
    pinned = s->pinned;
  }
  if (!any_pinned(context_.window_state().dock_root)) {
    // Unpinning the last pin ends the view, since saved_ stays empty; the id is remembered so that
    // the next entry pins it again.
    remembered_pins_ = {id};
  } else {
    build_tree();
    saved_ = std::move(snapshot);
  }
  // A session just pinned is selected. After an unpin the earlier active one is tried, and if it
  // is now hidden the focus stays on the first leaf.
  select_visible(pinned ? id : before);
  after_change(before);
  return true;
}

bool PinnedView::pin_only(SessionId id) {
  if (!find_session_path(context_.window_state().dock_root, id)) return false;
  if (saved_) return toggle_pin(id);
  if (count_sessions(context_.window_state().dock_root) < 2) return false;
  const SessionId before = context_.window_state().active_session().id;
  for_each_session(context_.window_state().dock_root, [&](Session& s) { s.pinned = s.id == id; });
  // Selected before entering because enter notes the active session and selects it again in the
  // narrowed tree; `before` still names the one active earlier.
  select_visible(id);
  return enter(before);
}

// The unpinned sessions stay in the live tree as hidden tabs of the first leaf, so searches and
// counts over the tree still reach them. The old focus path may not exist in the new shape, so it
// is reset.
void PinnedView::build_tree() {
  DockNode old = std::exchange(context_.window_state().dock_root, new_empty_leaf());
  std::vector<Session> unpinned;
  std::optional<DockNode> kept = filter_pinned_tree(std::move(old), unpinned);
  DockNode root = kept ? std::move(*kept) : new_empty_leaf();
  append_to_first_leaf(root, unpinned);
  context_.window_state().dock_root = std::move(root);
  context_.window_state().focused_path = first_leaf_path(context_.window_state().dock_root);
}

void PinnedView::restore_tree(DockSnapshot& snapshot) {
  // This comes first because the next statement empties the live tree, and the dragged ratios with
  // it.
  carry_split_ratios(snapshot, context_.window_state().dock_root);
  std::vector<Session> all =
      take_all_sessions(std::exchange(context_.window_state().dock_root, new_empty_leaf()));
  std::vector<std::optional<Session>> pool;
  pool.reserve(all.size());
  for (Session& s : all) {
    // Every session becomes visible again; a later build_tree sets the flag anew from the pins.
    s.hidden = false;
    pool.emplace_back(std::move(s));
  }
  std::optional<DockNode> built = tree_from_snapshot(snapshot, pool);
  DockNode root = built ? std::move(*built) : new_empty_leaf();
  // Sessions the snapshot does not list (opened while the view was on) go to the first leaf.
  std::vector<Session> rest;
  for (std::optional<Session>& s : pool) {
    if (s) rest.push_back(std::move(*s));
  }
  append_to_first_leaf(root, rest);
  context_.window_state().dock_root = std::move(root);
  context_.window_state().focused_path = first_leaf_path(context_.window_state().dock_root);
}

// Does nothing for a session that is gone or hidden, leaving the focus its callers' rebuild has
// set.
void PinnedView::select_visible(SessionId id) {
  auto found = find_session_path(context_.window_state().dock_root, id);
  if (!found) return;
  DockLeaf* leaf = leaf_at_path(context_.window_state().dock_root, found->first);
  if (leaf == nullptr || found->second >= leaf->sessions.size() ||
      leaf->sessions[found->second].hidden) {
    return;
  }
  leaf->active = found->second;
  context_.window_state().focused_path = std::move(found->first);
}

// Numbers sessions by their place in the full layout, so a narrowed strip can show 2 and 5 rather
// than 1 and 2. Sessions the snapshot does not list keep the number they had.
void PinnedView::refresh_numbers() {
  if (!saved_) return;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> numbers;
  std::uint64_t n = 0;
  for (SessionId id : snapshot_sessions(*saved_)) numbers.emplace_back(id.value, ++n);
  std::sort(numbers.begin(), numbers.end());
  for_each_session(context_.window_state().dock_root, [&](Session& s) {
    // Numbers start at 1, so {id, 0} sorts just before that id's entry: searching {7, 0} finds {7,
    // 3}. If 7 is absent the search lands on a larger id or the end, which the next check rejects.
    const auto at = std::lower_bound(numbers.begin(), numbers.end(),
                                     std::pair<std::uint64_t, std::uint64_t>{s.id.value, 0});
    if (at != numbers.end() && at->first == s.id.value) s.list_number = at->second;
  });
}

void PinnedView::after_change(SessionId before) {
  refresh_numbers();
  commands_.send(AppCommand::DockRebuilt{before});
}

// The total includes the hidden sessions, as they are still in the live tree.
std::optional<std::pair<std::uint64_t, std::uint64_t>> PinnedView::counts() const {
  if (!saved_) return std::nullopt;
  std::uint64_t pinned = 0;
  std::uint64_t total = 0;
  for_each_session(context_.window_state().dock_root, [&](const Session& s) {
    ++total;
    if (s.pinned) ++pinned;
  });
  return std::pair{pinned, total};
}

}  // namespace vexa::app
