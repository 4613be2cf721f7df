// Wording a container's status the way the compatible list does.
#include "containers/container_status_text.h"

#include <algorithm>
#include <ctime>

namespace vexa::containers {

namespace {

// Turns ages in seconds into approximate words, finds when those words next change, and reads
// timestamps into nanoseconds. container_status_text picks a phrase by the state word and gets its
// ages from human_duration. human_duration_change repeats the unit limits of human_duration, so
// the two must be edited together, or a shown age would be refreshed at the wrong moment. All of
// them work only on their arguments; the current time is passed in.
std::string count(std::int64_t n, std::string_view unit) { return std::to_string(n) + " " + std::string(unit); }

// The digits at [at, at + n) as a number, or none.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t n) {
  // Checked before any character is read, so callers may ask for positions past the end of a short
  // text. Signs and spaces are refused like other non-digits.
  if (at + n > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string human_duration(std::int64_t seconds) {
  if (seconds < 1) return "Less than a second";
  if (seconds == 1) return "1 second";
  if (seconds < 60) return count(seconds, "seconds");
  const std::int64_t minutes = seconds / 60;
  if (minutes == 1) return "About a minute";
  if (minutes < 60) return count(minutes, "minutes");
  // Hours are rounded to the nearest; the longer units count from them.
  const std::int64_t hours = (seconds + 1800) / 3600;
  if (hours == 1) return "About an hour";
  // Each unit runs on until two of the next are full, so there is no "1 day" or "1 week": 47 hours
  // stay hours, 48 read "2 days", and 13 days are followed by "2 weeks".
  if (hours < 48) return count(hours, "hours");
  if (hours < 24 * 7 * 2) return count(hours / 24, "days");
  if (hours < 24 * 30 * 2) return count(hours / 24 / 7, "weeks");
  if (hours < 24 * 365 * 2) return count(hours / 24 / 30, "months");
  return count(seconds / 3600 / 24 / 365, "years");
}

// Mirrors the branches of human_duration and returns the first second of the next wording. For
// example 59 gives 60 ("About a minute"), 60 to 119 give 120 ("2 minutes"), and 3600 gives 5400,
// where the rounded hours reach 2.
std::int64_t human_duration_change(std::int64_t seconds) {
  if (seconds < 1) return 1;
  if (seconds < 60) return seconds + 1;
  if (seconds < 120) return 120;
  if (seconds < 3600) return (seconds / 60 + 1) * 60;
  // From an hour on, each unit counts whole rounded hours: a count of hours is reached half an
  // hour before it.
  const auto at_hours = [](std::int64_t h) { return h * 3600 - 1800; };
  constexpr std::int64_t kDay = 24, kWeek = 24 * 7, kMonth = 24 * 30;
  const std::int64_t hours = (seconds + 1800) / 3600;
  if (hours < 48) return at_hours(hours + 1);
  if (hours < kWeek * 2) return at_hours((hours / kDay + 1) * kDay);
  // Weeks do not divide the 60 days at which months take over: after 8 weeks (1344 hours) the next
  // full week would be 1512 hours, but the wording already changes at 1440. The minimum picks the
  // earlier one, and the months below are capped at two years likewise.
  if (hours < kMonth * 2) return at_hours(std::min((hours / kWeek + 1) * kWeek, kMonth * 2));
  if (hours < 24 * 365 * 2) return at_hours(std::min((hours / kMonth + 1) * kMonth, std::int64_t{24 * 365 * 2}));
  constexpr std::int64_t kYear = 3600 * 24 * 365;
  return (seconds / kYear + 1) * kYear;
}

std::string container_status_text(std::string_view state, std::int32_t exit_code, std::int64_t started,
                                  std::int64_t exited, std::int64_t now) {
  if (state == "created" || state == "configured") return "Created";
  if (state == "exited" || state == "stopped") {
    // An exit time later than `now` gives a negative span, which reads "Less than a second ago".
    return "Exited (" + std::to_string(exit_code) + ") " + human_duration(now - exited) + " ago";
  }
  if (state == "running") return "Up " + human_duration(now - started);
  if (state == "paused") return "Up " + human_duration(now - started) + " (Paused)";
  if (state == "removing") return "Removal In Progress";
  if (state == "stopping") return "Stopping";
  return "Unknown";
}

std::optional<std::int64_t> unix_nanoseconds(std::string_view text) {
  const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  // A value for the second proves at least 19 characters, and the || chain stops at the first
  // missing part, so the separators are indexed only within the text.
  if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  // Second 60 is let through for leap seconds; timegm carries it into the next minute.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  std::int64_t nanos = 0;
  if (at < text.size() && text[at] == '.') {
    // The first fraction digit is worth 100,000,000 ns, so ".5" gives 500,000,000. After nine
    // digits the scale is 0 and further digits are consumed without effect.
    std::int64_t scale = 100'000'000;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      nanos += (text[at] - '0') * scale;
      scale /= 10;
    }
  }
  std::int64_t offset = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) {
    offset = 0;
  } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
    const auto oh = digits(text, at + 1, 2), om = digits(text, at + 4, 2);
    if (!oh || !om) return std::nullopt;
    // The offset is how far local time runs ahead of UTC, so it is subtracted below: 12:00 at
    // "+02:00" is 7200 seconds less, 10:00 UTC.
    offset = (text[at] == '+' ? 1 : -1) * (*oh * 3600 + *om * 60);
  } else {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = *year - 1900;
  parts.tm_mon = *month - 1;
  parts.tm_mday = *day;
  parts.tm_hour = *hour;
  parts.tm_min = *minute;
  parts.tm_sec = *second;
  const std::int64_t seconds = static_cast<std::int64_t>(::timegm(&parts)) - offset;
  // Nanoseconds since 1970 reach only the year 2262 either way.
  if (seconds > 9'000'000'000 || seconds < -9'000'000'000) return std::nullopt;
  // The bound above keeps the product within 9e18, under the 64-bit maximum of about 9.22e18. The
  // fraction is added before 1970 too: half a second before it is -1 s plus 500,000,000 ns.
  return seconds * 1'000'000'000 + nanos;
}

}  // namespace vexa::containers
