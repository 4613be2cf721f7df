/*
 * Flattens the dock tree into one row per session and derives from each session's stored instants
 * whether it waits and since when. The waiting list is the full row list filtered and sorted; the
 * count applies the same test to the sessions directly, without building rows. Sessions are only
 * read here, so a row is a snapshot and has to be built again after a session changes.
 */
#include "app/model/session_attention.h"

#include <algorithm>

namespace vexa::app {
namespace {

// A missing instant gives way to a present one instead of counting as the earliest, so the result
// is empty only when both are.
std::optional<base::Instant> earlier(std::optional<base::Instant> a, std::optional<base::Instant> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// When the session last raised something for the user: an alert, else an ended command or
// progress report.
std::optional<base::Instant> primary_instant(const Session& s) {
  // An alert masks the other two instants even when they are older: an alert at 50 with a command
  // finished at 20 gives 50.
  if (s.pending_alert) return s.pending_alert->at;
  return earlier(s.command_finished_at, s.progress_ended_at);
}

// First child before second, which fixes the row order. The pointers lead into the tree, so they
// hold only while the tree is unchanged.
void collect_docks(const DockNode& node, std::vector<const DockLeaf*>& out) {
  if (const DockLeaf* leaf = node.leaf()) {
    out.push_back(leaf);
    return;
  }
  collect_docks(*node.split()->first, out);
  collect_docks(*node.split()->second, out);
}

}  // namespace

bool session_waiting(const Session& session) {
  return session.unseen_at.has_value() || primary_instant(session).has_value();
}

// Has a value exactly when session_waiting is true, since both look at the same instants.
std::optional<base::Instant> session_waiting_since(const Session& session) {
  return earlier(primary_instant(session), session.unseen_at);
}

std::vector<FocusEntry> focus_activity_entries(const DockNode& root) {
  std::vector<const DockLeaf*> docks;
  collect_docks(root, docks);
  std::vector<FocusEntry> out;
  for (std::size_t d = 0; d < docks.size(); ++d) {
    for (std::size_t i = 0; i < docks[d]->sessions.size(); ++i) {
      const Session& s = docks[d]->sessions[i];
      FocusEntry e;
      e.title = s.display_title;
      e.identity = s.id;
      e.pinned = s.pinned;
      e.unread = s.unseen_at.has_value();
      e.muted = s.muted;
      e.activity = s.activity;
      e.waiting = session_waiting(s);
      e.waiting_since = session_waiting_since(s);
      e.status = session_row_status(s, false, e.waiting, e.waiting_since);
      // An unnamed dock gets an empty string rather than no name, so a set dock_name still marks
      // where a dock begins. On rows without one, dock_ordinal stays at its default 0 and says
      // nothing.
      if (i == 0 && docks.size() >= 2) {
        e.dock_name = docks[d]->name.value_or(std::string());
        e.dock_ordinal = d;
      }
      // Runs on across docks: docks of two and one sessions give 1, 2 and 3.
      e.ordinal = out.size() + 1;
      out.push_back(std::move(e));
    }
  }
  return out;
}

std::vector<FocusEntry> waiting_sessions(const DockNode& root, SessionId active) {
  std::vector<FocusEntry> out = focus_activity_entries(root);
  std::erase_if(out, [&](const FocusEntry& e) { return !e.waiting || e.identity == active; });
  // The row that carried a dock's name may just have been erased, so the names no longer mark
  // where docks begin. Ordinals stay as they were: dropping row 2 of three leaves 1 and 3.
  for (FocusEntry& e : out) e.dock_name.reset();
  std::stable_sort(out.begin(), out.end(), [](const FocusEntry& a, const FocusEntry& b) {
    // Two rows without an instant compare as equal, which keeps this a valid ordering for the
    // sort.
    if (!a.waiting_since || !b.waiting_since) return !a.waiting_since && b.waiting_since;
    return *a.waiting_since < *b.waiting_since;
  });
  return out;
}

std::size_t waiting_session_count(const DockNode& root, SessionId active) {
  std::size_t n = 0;
  for_each_session(root, [&](const Session& s) { n += s.id != active && session_waiting(s); });
  return n;
}

}  // namespace vexa::app
