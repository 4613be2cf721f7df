/*
 * Turns what a terminal program raised into an alert and its texts. A batch of notifications is
 * reduced to a summary, a separate decision picks toast, system notification or bell from plain
 * facts, and the toast is then built from the tab's title and the summary. The functions share no
 * state: the caller supplies the recency facts and acts on is_new. Texts are cut by characters
 * before they are trimmed, so a result can be shorter than its limit.
 */
#include "app/model/session_alerts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/product_name.h"
#include "base/text.h"
#include "unicode/utf8.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

constexpr std::size_t kToastTitleChars = 128;
constexpr std::size_t kToastBodyChars = 4096;
constexpr std::string_view kJoiner = " \u00b7 ";

std::string_view trimmed(std::string_view text) { return unicode::trim_white_space(text); }

}  // namespace

// Steps by whole decoded characters, so the cut never falls inside one; the result is a view into
// the caller's text.
std::string_view first_chars(std::string_view text, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t count = 0; end < text.size() && count < n; ++count) {
    end += unicode::decode_utf8(text, end).length;
  }
  return text.substr(0, end);
}

std::string limit_chars(std::string_view text, std::size_t n) {
  return std::string(trimmed(first_chars(text, n)));
}

NotificationSummary summarize_notifications(
    std::span<const terminal::DesktopNotification> notifications) {
  NotificationSummary summary;
  std::optional<std::string_view> common;
  bool shared = !notifications.empty();
  std::vector<std::string_view> texts;
  for (const terminal::DesktopNotification& n : notifications) {
    const std::string_view title = trimmed(n.title);
    const std::string_view body = n.body ? trimmed(*n.body) : std::string_view{};
    // One untitled, bodiless or differently titled notification clears the flag for good, so
    // comparing with just the previous title is enough.
    if (title.empty() || body.empty() || (common && *common != title)) shared = false;
    common = title;
    const std::string_view text = body.empty() ? title : body;
    // Repeats are dropped after trimming, and the first occurrence keeps its place in the order.
    if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) {
      texts.push_back(text);
    }
  }
  if (shared) summary.common_title = std::string(*common);
  if (!texts.empty()) {
    std::string joined;
    for (const std::string_view text : texts) {
      if (!joined.empty()) joined += kJoiner;
      joined += text;
    }
    summary.joined = std::move(joined);
  }
  return summary;
}

namespace {

// The alert of a session the user is not looking at, by whether it alerted lately.
AlertChoice alert_by_recency(const AlertFacts& facts) {
  AlertChoice choice;
  // A repeat within the recent period leaves is_new and bell false: it may show a toast but makes
  // no sound.
  if (facts.alerted_recently) {
    if (facts.sees_window) {
      choice.in_app_toast = true;
    } else {
      choice.system_toast = facts.notifications_when_away;
    }
    return choice;
  }
  choice.is_new = true;
  if (facts.sees_window) {
    choice.in_app_toast = true;
    choice.bell = true;
  } else if (facts.notifications_when_away) {
    choice.system_toast = true;
  } else {
    choice.bell = facts.desktop;
  }
  return choice;
}

}  // namespace

std::optional<AlertChoice> decide_alert(const AlertFacts& facts) {
  if (!facts.notified && !facts.bell) return std::nullopt;
  // Outside desktop mode a program's bell right after its own notification is the same alert.
  if (!facts.desktop && !facts.notified && facts.bell_soon_after_notification) {
    return std::nullopt;
  }
  if (facts.sees_session || facts.muted) return std::nullopt;
  AlertChoice choice = alert_by_recency(facts);
  // A bare bell says less than the program's own words: it never replaces their toast.
  if (!facts.notified && (facts.notice_waiting || facts.bell_soon_after_notification)) {
    choice.in_app_toast = false;
    choice.system_toast = false;
  }
  return choice;
}

ToastRequest alert_toast(std::string_view tab_title, const NotificationSummary& summary,
                         std::uint64_t session) {
  ToastRequest toast;
  toast.session = session;
  toast.title = limit_chars(tab_title, kToastTitleChars);
  if (toast.title.empty()) toast.title = base::kProductName;
  if (summary.common_title) toast.subtitle = limit_chars(*summary.common_title, kToastTitleChars);
  if (summary.joined) toast.body = limit_chars(*summary.joined, kToastBodyChars);
  // The exchange empties the subtitle as it moves, so the heading does not say the same words
  // twice.
  if (toast.body.empty()) toast.body = std::exchange(toast.subtitle, {});
  if (toast.body.empty()) toast.body = base::text(base::TextId::NewTerminalActivity);
  return toast;
}

std::string toast_heading(const ToastRequest& toast) {
  if (toast.subtitle.empty() || toast.subtitle == toast.body) return toast.title;
  return toast.title + " \u2014 " + toast.subtitle;
}

}  // namespace vexa::app
