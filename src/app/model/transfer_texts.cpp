// Transfer amounts, rates and times as the transfer lists and pages show them.
#include "app/model/transfer_texts.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/text.h"
#include "transport/remote_files_text.h"

namespace vexa::app {

namespace {

using base::TextId;
using base::text_format;

std::string num(std::uint64_t value) { return std::to_string(value); }

}  // namespace

std::optional<std::string> transfer_rate_text(std::uint64_t bytes, base::Duration elapsed) {
  const double seconds = elapsed.as_secs_f64();
  // Testing the time here keeps a zero duration out of the division below; 1000 bytes in 50 ms
  // give no text, since 0.05 is under 0.1.
  if (bytes == 0 || seconds < 0.1) return std::nullopt;
  const double rate = static_cast<double>(bytes) / seconds;
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
  // The limit has to be tested before the cast, because converting a double beyond the integer's
  // range is undefined. kMax rounds up to 2^64, so >= also stops a rate of exactly that value.
  const std::uint64_t per_second = rate >= kMax ? std::numeric_limits<std::uint64_t>::max()
                                                : static_cast<std::uint64_t>(std::max(rate, 0.0));
  return text_format(TextId::TransferRate, {{"size", transport::format_byte_size(per_second)}});
}

std::string transfer_progress_text(base::Duration elapsed) {
  const std::uint64_t s = elapsed.seconds;
  // The branch goes by whole seconds while the text rounds to a tenth: 9.99 s still has s = 9 and
  // prints 10.0, and from 10 s on the decimal is gone.
  if (s < 10) {
    char tenths[32];
    std::snprintf(tenths, sizeof tenths, "%.1f", std::max(elapsed.as_secs_f64(), 0.1));
    return text_format(TextId::ElapsedSeconds, {{"seconds", tenths}});
  }
  if (s < 60) return text_format(TextId::ElapsedSeconds, {{"seconds", num(s)}});
  if (s < 3600) return text_format(TextId::ElapsedMinutes, {{"minutes", num(s / 60)}, {"seconds", num(s % 60)}});
  return text_format(TextId::ElapsedHours, {{"hours", num(s / 3600)}, {"minutes", num((s / 60) % 60)}});
}

std::string transfer_amount_text(std::uint64_t transferred, std::optional<std::uint64_t> total) {
  const std::string done = transport::format_byte_size(transferred);
  // A total of 0 is treated as unknown, which also keeps whole above 0 for the division below.
  if (!total || *total == 0) return text_format(TextId::TransferredSoFar, {{"transferred", done}});
  // With 7000 done of a stated 5000, whole becomes 7000, so both amounts read the same.
  const std::uint64_t whole = std::max(*total, transferred);
  // The product wraps like the unsigned arithmetic it is; the cap keeps the text sane.
  const std::uint64_t percent = std::min<std::uint64_t>(transferred * 100 / whole, 100);
  return text_format(TextId::TransferProgress,
                     {{"transferred", done}, {"total", transport::format_byte_size(whole)}, {"percent", num(percent)}});
}

std::string relative_age_text(std::int64_t millis_since_epoch, base::WallTime now) {
  if (now.millis_since_epoch < 0) return base::text_string(TextId::JustNow);
  // A time later than now would give a negative age; raising it to 0 also keeps the value intact
  // when num takes it as unsigned.
  const std::int64_t age = std::max<std::int64_t>(now.millis_since_epoch - millis_since_epoch, 0);
  if (age < 60'000) return base::text_string(TextId::JustNow);
  if (age < 3'600'000) return text_format(TextId::MinutesAgo, {{"count", num(age / 60'000)}});
  if (age >= 86'400'000) return text_format(TextId::DaysAgo, {{"count", num(age / 86'400'000)}});
  return text_format(TextId::HoursAgo, {{"count", num(age / 3'600'000)}});
}

std::string duration_text(std::uint64_t s) {
  if (s < 60) return text_format(TextId::DurationSeconds, {{"count", num(s)}});
  if (s < 3600) return text_format(TextId::DurationMinutes, {{"minutes", num(s / 60)}, {"seconds", num(s % 60)}});
  if (s < 86400) return text_format(TextId::DurationHours, {{"hours", num(s / 3600)}, {"minutes", num((s / 60) % 60)}});
  // The hours are what is left after whole days: 90061 s are 25 hours, and 25 % 24 leaves 1.
  return text_format(TextId::DurationDays, {{"days", num(s / 86400)}, {"hours", num((s / 3600) % 24)}});
}

std::string format_elapsed(std::uint64_t s) {
  char text[48];
  if (s < 60) {
    std::snprintf(text, sizeof text, "%llus", static_cast<unsigned long long>(s));
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, "%llum %02llus", static_cast<unsigned long long>(s / 60),
                  static_cast<unsigned long long>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "%lluh %02llum", static_cast<unsigned long long>(s / 3600),
                  static_cast<unsigned long long>((s / 60) % 60));
  }
  return text;
}

std::uint64_t next_elapsed_change(std::uint64_t s) {
  // Seconds show below an hour, then minutes; the end of the clock never changes.
  if (s + 1 < 3600) return s + 1;
  // From here the text changes at the next full minute: 3661 / 60 + 1 is 62, and 62 * 60 gives
  // 3720.
  const std::uint64_t minute = s / 60 + 1;
  // The limit is checked before multiplying, as minute * 60 would wrap near the top of the range.
  return minute > UINT64_MAX / 60 ? UINT64_MAX : minute * 60;
}

}  // namespace vexa::app
