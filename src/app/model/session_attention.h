// Which sessions wait for the user and since when: the attention rows of every session in dock
// order, and the waiting ones ordered by how long they have waited. The engine reports no
// program status, so a session waits on its unseen mark, an alert it raised out of view, or a
// long command or progress report that ended while nobody looked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/model/dock_tree.h"
#include "app/model/session_status.h"
#include "base/clock.h"

namespace vexa::app {

struct FocusEntry {
  std::string title;
  std::uint64_t dock_ordinal = 0;
  std::optional<std::string> dock_name;  // on a dock's first entry when there are two docks
  std::optional<base::Instant> waiting_since;
  SessionId identity;
  std::uint64_t ordinal = 0;  // 1-based position in the list
  bool pinned = false;
  bool unread = false;
  bool waiting = false;
  bool muted = false;
  std::uint8_t activity = 0;
  SessionRowStatus status;  // no question asked, the waiting state as its alert
};

// Unseen activity, or an instant that something needing the user happened.
bool session_waiting(const Session& session);
std::optional<base::Instant> session_waiting_since(const Session& session);

// One row per session, dock by dock in tree order, numbered from 1.
std::vector<FocusEntry> focus_activity_entries(const DockNode& root);
// The waiting rows other than the active session's, longest waiting first (no instant first,
// ties in row order), without dock names.
std::vector<FocusEntry> waiting_sessions(const DockNode& root, SessionId active);
std::size_t waiting_session_count(const DockNode& root, SessionId active);

}  // namespace vexa::app
