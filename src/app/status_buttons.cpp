#include "app/status_buttons.h"

#include <algorithm>

#include "base/text.h"

namespace vexa::app {

std::vector<StatusAction> status_action_row(const Session& session) {
  if (!session.tracked_target || !session.transport) return {};
  const bool failed = session.tracked_target->tone == session::NoticeTone::Failure;
  if (session.transport->exited()) {
    std::vector<StatusAction> row;
    if (session.launch) row.push_back(StatusAction::Reconnect);
    if (failed) row.push_back(StatusAction::Copy);
    row.push_back(StatusAction::Close);
    return row;
  }
  if (session.ssh && !session.ssh->connected_at) return {StatusAction::Cancel};
  return {};
}

std::vector<AccessKey> status_action_access_keys(const std::vector<StatusAction>& row) {
  std::vector<std::optional<std::string_view>> labels;
  labels.reserve(row.size());
  for (const StatusAction action : row) {
    switch (action) {
      case StatusAction::Reconnect: labels.emplace_back(base::text(base::TextId::Reconnect)); break;
      case StatusAction::Retry: labels.emplace_back(base::text(base::TextId::Retry)); break;
      case StatusAction::Copy: labels.emplace_back(base::text(base::TextId::Copy)); break;
      case StatusAction::Edit: labels.emplace_back(base::text(base::TextId::Edit)); break;
      default: labels.emplace_back(std::nullopt); break;
    }
  }
  return assign_access_keys(labels);
}

std::optional<std::size_t> StatusFocus::resting(SessionId id,
                                                const std::vector<StatusAction>& shown) const {
  if (session == id && row == shown) return index;
  const auto primary = std::ranges::find_if(shown, is_primary);
  if (primary == shown.end()) return std::nullopt;
  return static_cast<std::size_t>(primary - shown.begin());
}

}  // namespace vexa::app
