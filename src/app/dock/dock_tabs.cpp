/*
 * Lends a leaf's sessions to the tab strip renderer without copying them; LeafTabs holds pointers
 * into the leaf, so its session list must stay unchanged while one is in use.
 */
#include "app/dock/dock_tabs.h"

#include <algorithm>

namespace vexa::app {

std::optional<render::TabProgress> SessionTab::progress() const {
  const std::optional<vt::Progress>& p = session_->progress;
  if (!p || p->state == vt::Progress::State::remove) return std::nullopt;
  render::TabProgress out;
  out.has_percent = p->percent.has_value();
  out.percent = std::min<std::uint8_t>(p->percent.value_or(0), 100);
  out.state = static_cast<std::uint8_t>(p->state);
  return out;
}

std::size_t shown_tab_count(const DockLeaf& leaf) {
  return static_cast<std::size_t>(std::count_if(leaf.sessions.begin(), leaf.sessions.end(),
                                                [](const Session& s) { return !s.hidden; }));
}

// The active index is taken unadjusted, so it fits tabs_ only while no hidden session comes before
// the active one.
LeafTabs::LeafTabs(const DockLeaf& leaf) : active_(leaf.active) {
  tabs_.reserve(leaf.sessions.size());
  for (const Session& session : leaf.sessions) {
    if (!session.hidden) tabs_.emplace_back(session);
  }
}

}  // namespace vexa::app
