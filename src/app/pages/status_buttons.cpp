/*
 * Derives a status card's buttons from the session on each call, with nothing stored between
 * calls. status_action_row picks the actions, and status_chips turns that row into drawable chips,
 * taking labels and access keys from helpers that work index by index. StatusFocus keeps a copy of
 * the row it was made for, so its index is used only while that row is unchanged.
 */
#include "app/pages/status_buttons.h"

#include <algorithm>

#include "base/text.h"
#include "session/transport_session.h"
#include "transport/ssh_services.h"

namespace vexa::app {

std::vector<StatusAction> status_action_row(const Session& session, const transport::SshServices* services) {
  if (!session.tracked_target) return {};
  const bool failed = session.tracked_target->tone == session::NoticeTone::Failure;
  // Tested before the transport, so a hand-off notice decides the row whatever state the session's
  // transport is in.
  if (session.card_transfer && session.tracked_target->kind == session::NoticeKind::HandOff) {
    if (session.card_transfer->running) return {StatusAction::CancelStart};
    if (failed) return {StatusAction::Retry, StatusAction::Copy, StatusAction::CloseFailed};
    return {StatusAction::CloseFailed};
  }
  if (!session.transport) return {};
  if (session.transport->exited()) {
    std::vector<StatusAction> row;
    if (session.origin) row.push_back(StatusAction::Reconnect);
    // A server_id of 0 counts as not saved. A failed session of a saved server, with the catalog's
    // agreement, gets Reconnect, Edit, Copy, Close; one that ended without failure gets Reconnect,
    // Close.
    const bool saved_server = session.origin && session.origin->server_id != 0 && !session.origin_removed;
    if (failed && saved_server && services != nullptr && services->catalog().capabilities()[0]) {
      row.push_back(StatusAction::Edit);
    }
    if (failed) row.push_back(StatusAction::Copy);
    row.push_back(StatusAction::Close);
    return row;
  }
  if (session.ssh && !session.ssh->connected_at) return {StatusAction::Cancel};
  return {};
}

namespace {

std::string_view label_of(StatusAction action) {
  switch (action) {
    case StatusAction::Reconnect: return base::text(base::TextId::Reconnect);
    case StatusAction::Retry: return base::text(base::TextId::Retry);
    case StatusAction::Copy: return base::text(base::TextId::Copy);
    case StatusAction::Edit: return base::text(base::TextId::Edit);
    case StatusAction::Cancel:
    case StatusAction::CancelStart: return base::text(base::TextId::Cancel);
    case StatusAction::Close:
    case StatusAction::CloseFailed: return base::text(base::TextId::Close);
  }
  return {};
}

bool has_key(StatusAction action) {
  return action == StatusAction::Reconnect || action == StatusAction::Retry ||
         action == StatusAction::Copy || action == StatusAction::Edit;
}

}  // namespace

std::vector<AccessKey> status_action_access_keys(const std::vector<StatusAction>& row) {
  std::vector<std::optional<std::string_view>> labels;
  labels.reserve(row.size());
  for (const StatusAction action : row) {
    // An action without a key still takes a place as an empty label, so the result lines up with
    // the row and status_chips can read access[i] for row[i].
    labels.emplace_back(has_key(action) ? std::optional(label_of(action)) : std::nullopt);
  }
  return assign_access_keys(labels);
}

std::vector<render::Chip> status_chips(const std::vector<StatusAction>& row,
                                       std::optional<std::size_t> focused, bool keys) {
  const std::vector<AccessKey> access = status_action_access_keys(row);
  std::vector<render::Chip> chips;
  for (std::size_t i = 0; i < row.size(); ++i) {
    render::Chip chip;
    chip.label = std::string(label_of(row[i]));
    if (keys && access[i].key) chip.key_position = access[i].position;
    chip.primary = is_primary(row[i]);
    // An empty focus equals no index, so no chip is lit.
    chip.hovered = focused == i;
    chips.push_back(std::move(chip));
  }
  return chips;
}

std::optional<std::size_t> StatusFocus::resting(SessionId id,
                                                const std::vector<StatusAction>& shown) const {
  // The stored index may itself be empty, and then nothing is lit even if the row has a primary
  // button.
  if (session == id && row == shown) return index;
  const auto primary = std::ranges::find_if(shown, is_primary);
  if (primary == shown.end()) return std::nullopt;
  return static_cast<std::size_t>(primary - shown.begin());
}

}  // namespace vexa::app
