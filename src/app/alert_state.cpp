/*
 * Keeps alert times per session and one bell time shared by all sessions; recall() reads them into
 * the facts but leaves recording an alert to alerted().
 */
#include "app/alert_state.h"

namespace vexa::app {

AlertFacts AlertState::recall(SessionId id, base::Instant now, AlertFacts facts) {
  // Looked up before now is stored below; otherwise a notification would find itself, zero
  // milliseconds old.
  if (const auto last = last_notification_at_.find(id); last != last_notification_at_.end()) {
    facts.bell_soon_after_notification = now - last->second < kBellAfterNotification;
  }
  if (facts.notified) last_notification_at_[id] = now;
  if (!facts.muted && !facts.sees_session && (facts.notified || facts.bell)) {
    // Drops every session's expired entries, so contains() alone answers for this one; an entry
    // exactly 30 s old is gone.
    std::erase_if(last_alert_at_,
                  [&](const auto& entry) { return now - entry.second >= kAlertMemory; });
    facts.alerted_recently = last_alert_at_.contains(id);
  }
  return facts;
}

void AlertState::forget(SessionId id) {
  toast_sessions_.erase(id);
  last_notification_at_.erase(id);
  last_alert_at_.erase(id);
}

bool AlertState::remembers(SessionId id) const {
  return toast_sessions_.contains(id) || last_notification_at_.contains(id) ||
         last_alert_at_.contains(id);
}

bool AlertState::bell_due(base::Instant now, bool vibration) const {
  const base::Duration gap = vibration ? kVibrationGap : kBellGap;
  return !last_bell_at_ || now - *last_bell_at_ >= gap;
}

}  // namespace vexa::app
