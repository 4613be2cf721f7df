// Alerts of terminal sessions: what a bell or the notifications of a program lead to (an
// in-app toast, a system notification, the bell, or nothing), the texts that say so, and the
// heading a system notification shows.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/model/platform_services.h"
#include "terminal/terminal.h"

namespace vexa::app {

// The first n characters of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t n);
// The first n characters of UTF-8 text, trimmed.
std::string limit_chars(std::string_view text, std::size_t n);

struct NotificationSummary {
  // The title every notification carries when each also has a body of its own.
  std::optional<std::string> common_title;
  // The distinct texts (each one's body, else its title) joined with " · ".
  std::optional<std::string> joined;
  friend bool operator==(const NotificationSummary&, const NotificationSummary&) = default;
};
NotificationSummary summarize_notifications(
    std::span<const terminal::DesktopNotification> notifications);

// What the alert decision looks at.
struct AlertFacts {
  bool notified = false;  // notifications arrived
  bool bell = false;
  bool bell_soon_after_notification = false;  // within a second of one of the same session
  bool notice_waiting = false;  // a program's notice of the session the user has not seen yet
  bool desktop = true;                        // the platform's desktop mode
  bool sees_window = false;
  bool sees_session = false;
  bool muted = false;
  bool alerted_recently = false;  // this session alerted within the last 30 s
  bool notifications_when_away = true;
};
struct AlertChoice {
  bool in_app_toast = false;
  bool system_toast = false;
  bool bell = false;
  bool is_new = false;  // not alerted recently: the session's alert memory starts now
  friend bool operator==(const AlertChoice&, const AlertChoice&) = default;
};
// None when nothing alerts.
std::optional<AlertChoice> decide_alert(const AlertFacts& facts);

// The system notification of an alert of the session with that tab title.
ToastRequest alert_toast(std::string_view tab_title, const NotificationSummary& summary,
                         std::uint64_t session);

// "title — subtitle" when the subtitle says something the body does not, else the title.
std::string toast_heading(const ToastRequest& toast);

}  // namespace vexa::app
