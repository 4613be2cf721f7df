// The pinned-only view: the live tree narrowed to the docks of the pinned sessions, the full
// layout kept aside and rebuilt on leaving with the ratios dragged meanwhile. Hidden sessions
// stay in the tree (at the first leaf's end) and keep running.
#include <algorithm>

#include "app/app.h"
#include "app/dock/pinned_tree.h"

namespace vexa::app {
namespace {

bool any_pinned(const DockNode& root) {
  bool found = false;
  for_each_session(root, [&](const Session& s) { found |= s.pinned; });
  return found;
}

// Moves the sessions out of the vector. Adding them at the end leaves the leaf's existing indices,
// its active one included, pointing at the same sessions.
void append_to_first_leaf(DockNode& root, std::vector<Session>& sessions) {
  DockLeaf* first = leaf_at_path(root, first_leaf_path(root));
  for (Session& s : sessions) first->sessions.push_back(std::move(s));
}

}  // namespace

bool App::toggle_pinned_only() {
  return docking_.pinned_view ? show_all_sessions() : show_pinned_only();
}

bool App::show_pinned_only() { return enter_pinned_view(window_state_.active_session().id); }

// Takes the previously active session from the caller because pin_only changes the active one
// before entering. Refuses when the view is already on or there are fewer than two sessions.
bool App::enter_pinned_view(SessionId before) {
  DockNode& root = window_state_.dock_root;
  if (docking_.pinned_view || count_sessions(root) < 2) return false;
  if (!any_pinned(root)) {
    // With nothing pinned, the pins saved on the last exit come back. They are used up here, and
    // ids of sessions closed since then match nothing.
    const std::vector<SessionId> remembered = std::exchange(docking_.remembered_pins, {});
    for_each_session(root, [&](Session& s) {
      s.pinned = std::find(remembered.begin(), remembered.end(), s.id) != remembered.end();
    });
  }
  // Still no pin, so the active session gets one; the narrowed tree then has something to show.
  if (!any_pinned(root)) window_state_.focused_leaf_mut().active_session_mut().pinned = true;
  const SessionId noted = window_state_.active_session().id;
  // Must come before build_pinned_tree, which takes the full tree apart; root then refers to the
  // narrowed one.
  DockSnapshot snapshot = snapshot_dock_tree(root);
  build_pinned_tree();
  docking_.pinned_view = std::move(snapshot);
  select_visible_session(noted);
  after_tree_change(before);
  return true;
}

bool App::show_all_sessions() {
  if (!docking_.pinned_view) return false;
  DockSnapshot snapshot = std::move(*docking_.pinned_view);
  docking_.pinned_view.reset();
  const SessionId before = window_state_.active_session().id;
  restore_saved_tree(snapshot);
  std::vector<SessionId> pins;
  for_each_session(window_state_.dock_root, [&](Session& s) {
    if (s.pinned) pins.push_back(s.id);
    s.pinned = false;
  });
  // The pins move from the sessions into this list, from which the next entry restores them if
  // nothing else is pinned by then.
  docking_.remembered_pins = std::move(pins);
  select_visible_session(before);
  after_tree_change(before);
  return true;
}

// Rebuilds the full layout, flips the pin and narrows again. An unknown id flips nothing.
bool App::toggle_pin_in_view(SessionId id) {
  if (!docking_.pinned_view) return false;
  DockSnapshot snapshot = std::move(*docking_.pinned_view);
  docking_.pinned_view.reset();
  const SessionId before = window_state_.active_session().id;
  // The pins as they were, so the narrowed tree's ratios map onto the full layout.
  restore_saved_tree(snapshot);
  bool pinned = false;
  if (Session* s = find_session_by_id_mut(window_state_.dock_root, id)) {
    s->pinned = !s->pinned;
    pinned = s->pinned;
  }
  if (!any_pinned(window_state_.dock_root)) {
    // The last pin is gone, so the view ends with the full layout in place; remembering the id
    // lets the next entry pin it again.
    docking_.remembered_pins = {id};
  } else {
    build_pinned_tree();
    // The same snapshot goes back, now with the ratios restore_saved_tree carried into it.
    docking_.pinned_view = std::move(snapshot);
  }
  // A newly pinned session gets the focus. After an unpin the earlier one keeps it, unless it is
  // now hidden, in which case the first leaf stays focused.
  select_visible_session(pinned ? id : before);
  after_tree_change(before);
  return true;
}

// Outside the view this replaces all pins with one; inside it, the call only flips this session's
// pin.
bool App::pin_only(SessionId id) {
  if (!find_session_path(window_state_.dock_root, id)) return false;
  if (docking_.pinned_view) return toggle_pin_in_view(id);
  if (count_sessions(window_state_.dock_root) < 2) return false;
  const SessionId before = window_state_.active_session().id;
  for_each_session(window_state_.dock_root, [&](Session& s) { s.pinned = s.id == id; });
  // Comes before entering, which reselects whatever session is active at that point.
  select_visible_session(id);
  return enter_pinned_view(before);
}

// Callers snapshot the full layout first, since the old tree is consumed here. The focus path is
// reset because paths into the old tree no longer apply.
void App::build_pinned_tree() {
  DockNode old = std::exchange(window_state_.dock_root, new_empty_leaf());
  std::vector<Session> unpinned;
  std::optional<DockNode> kept = filter_pinned_tree(std::move(old), unpinned);
  DockNode root = kept ? std::move(*kept) : new_empty_leaf();
  append_to_first_leaf(root, unpinned);
  window_state_.dock_root = std::move(root);
  window_state_.focused_path = first_leaf_path(window_state_.dock_root);
}

void App::restore_saved_tree(DockSnapshot& snapshot) {
  // Has to run first: it reads the narrowed tree, which the next step dismantles.
  carry_split_ratios(snapshot, window_state_.dock_root);
  std::vector<Session> all =
      take_all_sessions(std::exchange(window_state_.dock_root, new_empty_leaf()));
  // Optional slots let the rebuild take out the sessions it places; whatever is still filled
  // afterwards was not in the snapshot.
  std::vector<std::optional<Session>> pool;
  pool.reserve(all.size());
  for (Session& s : all) {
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
  window_state_.dock_root = std::move(root);
  window_state_.focused_path = first_leaf_path(window_state_.dock_root);
}

// Does nothing for a missing or hidden session, leaving the first-leaf focus set by the tree
// builders.
void App::select_visible_session(SessionId id) {
  auto found = find_session_path(window_state_.dock_root, id);
  if (!found) return;
  DockLeaf* leaf = leaf_at_path(window_state_.dock_root, found->first);
  if (leaf == nullptr || found->second >= leaf->sessions.size() ||
      leaf->sessions[found->second].hidden) {
    return;
  }
  leaf->active = found->second;
  window_state_.focused_path = std::move(found->first);
}

// Numbers sessions by their place in the full layout, so narrowing does not renumber them.
// Sessions the snapshot does not list keep the number they had.
void App::refresh_session_numbers() {
  if (!docking_.pinned_view) return;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> numbers;
  std::uint64_t n = 0;
  for (SessionId id : snapshot_sessions(*docking_.pinned_view)) numbers.emplace_back(id.value, ++n);
  std::sort(numbers.begin(), numbers.end());
  for_each_session(window_state_.dock_root, [&](Session& s) {
    // Numbers start at 1, so a pair with 0 sorts just before the real entry. Ids 7 and 3 in layout
    // order give (7, 1) and (3, 2); after sorting, searching (7, 0) lands on (7, 1).
    const auto at = std::lower_bound(numbers.begin(), numbers.end(), std::pair<std::uint64_t, std::uint64_t>{s.id.value, 0});
    if (at != numbers.end() && at->first == s.id.value) s.list_number = at->second;
  });
}

// Runs last in every switch, once tree, focus and pinned_view are settled: numbering reads
// pinned_view, and a drag or hovered divider from the replaced tree must not carry over.
void App::after_tree_change(SessionId before) {
  refresh_session_numbers();
  cancel_dock_gesture();
  docking_.hovered_divider.reset();
  finish_dock_change(before);
}

}  // namespace vexa::app
