/*
 * Picks the pull hint from how far a body is displayed below its top, for pages that can refresh
 * and are idle.
 */
#include "app/pages/pull_refresh.h"

#include "render/list_view.h"

namespace vexa::app {

std::optional<base::TextId> pull_hint(float offset, float overscroll) {
  // Negated so that a pull down counts as positive. NaN fails both comparisons and gives no hint.
  const float pulled = -render::rubber_offset(offset, overscroll);
  if (pulled >= kPullReleasePx) return base::TextId::ReleaseToRefresh;
  if (pulled >= kPullHintPx) return base::TextId::PullToRefresh;
  return std::nullopt;
}

std::optional<base::TextId> page_pull_hint(const PageRecord& record) {
  if (record.page->refresh_action().is_none() || record.page->is_refreshing()) return std::nullopt;
  return pull_hint(record.scroll, record.overscroll);
}

}  // namespace vexa::app
