// AlertState: what the App remembers of alerts across sessions: the sessions with system
// notifications shown, when each session last sent a notification and last alerted, and when
// the bell last rang. What an alert leads to is decide_alert's; showing it is the platform's.
#pragma once

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "app/model/session.h"
#include "app/model/session_alerts.h"
#include "base/clock.h"

namespace vexa::app {

class AlertState {
 public:
  // A session that alerted is not alerted again for this long.
  static constexpr base::Duration kAlertMemory = base::Duration::from_millis(30'000);
  // A bell this soon after a notification of the same session.
  static constexpr base::Duration kBellAfterNotification = base::Duration::from_millis(1000);
  // The shortest gap between two bells, and between two that vibrate.
  static constexpr base::Duration kBellGap = base::Duration::from_millis(200);
  static constexpr base::Duration kVibrationGap = base::Duration::from_millis(1600);

  // The facts with what the session's history adds (a bell soon after its last notification,
  // an alert within the alert memory), the others as given; a notification among them is noted
  // as the session's last.
  AlertFacts recall(SessionId id, base::Instant now, AlertFacts facts);
  // The session alerted anew: its alert memory starts now.
  void alerted(SessionId id, base::Instant now) { last_alert_at_[id] = now; }

  void toast_shown(SessionId id) { toast_sessions_.insert(id); }
  // Forgets the session's system notifications; true when it had any shown.
  bool forget_toasts(SessionId id) { return toast_sessions_.erase(id) > 0; }

  // A closed session's history goes with it.
  void forget(SessionId id);
  // Whether anything of the session's history is kept.
  bool remembers(SessionId id) const;

  // Whether a bell may ring now, the gap since the last one being longer when it vibrates.
  bool bell_due(base::Instant now, bool vibration) const;
  void bell_rang(base::Instant at) { last_bell_at_ = at; }

 private:
  std::unordered_set<SessionId> toast_sessions_;
  std::unordered_map<SessionId, base::Instant> last_notification_at_;
  std::unordered_map<SessionId, base::Instant> last_alert_at_;
  std::optional<base::Instant> last_bell_at_;
};

}  // namespace vexa::app
