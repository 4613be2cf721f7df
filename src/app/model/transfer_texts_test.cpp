// Transfer amounts, rates, elapsed times, durations and ages at their boundaries.
#include "app/model/transfer_texts.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

using base::Duration;

Duration ms(std::uint64_t value) { return Duration::from_millis(value); }

TEST(TransferTexts, ElapsedTimesKeepADecimalOnlyBelowTenSeconds) {
  // 0 ms is raised to the least text of 0.1 s; 59'999 ms is cut, not rounded, to 59 s; 3'725'000
  // ms drops its 5 s once hours show.
  const std::pair<Duration, const char*> cases[] = {
      {ms(0), "0.1 s"},        {ms(2500), "2.5 s"},          {ms(9990), "10.0 s"},
      {ms(10'000), "10 s"},    {ms(59'999), "59 s"},         {ms(61'000), "1 min 1 s"},
      {ms(3'600'000), "1 h 0 min"}, {ms(3'725'000), "1 h 2 min"},
  };
  for (const auto& [elapsed, expected] : cases) EXPECT_EQ(transfer_progress_text(elapsed), expected);
}

TEST(TransferTexts, RatesNeedBytesAndATenthOfASecond) {
  EXPECT_EQ(transfer_rate_text(1000, ms(50)), std::nullopt);
  EXPECT_EQ(transfer_rate_text(0, ms(5000)), std::nullopt);
  // 1'000'000 bytes over 2 s are 500'000 a second, shown with 1000 bytes to the kB. An empty
  // optional would fail the comparison, not be read.
  EXPECT_EQ(transfer_rate_text(1'000'000, ms(2000)), "500 kB/s");
}

TEST(TransferTexts, AmountsCapAtTheirTotal) {
  EXPECT_EQ(transfer_amount_text(2'500'000, 5'000'000), "2.5 MB / 5.0 MB · 50%");
  EXPECT_EQ(transfer_amount_text(7000, 5000), "7.0 kB / 7.0 kB · 100%");
  EXPECT_EQ(transfer_amount_text(7000, std::nullopt), "7.0 kB so far");
  EXPECT_EQ(transfer_amount_text(7000, 0), "7.0 kB so far");
}

TEST(TransferTexts, AgesAndDurationsAtTheirBoundaries) {
  const base::WallTime now{1'700'000'000'000};
  // Ages count back from a fixed now, so a negative argument is a time still to come.
  const auto ago = [&](std::int64_t millis) { return relative_age_text(now.millis_since_epoch - millis, now); };
  EXPECT_EQ(ago(-5000), "now");
  EXPECT_EQ(ago(59'999), "now");
  EXPECT_EQ(ago(60'000), "1m ago");
  EXPECT_EQ(ago(90'000), "1m ago");
  // 23 h 59 min is 86'340'000 ms, one minute short of a day, and the division cuts it to 23.
  EXPECT_EQ(ago((23 * 60 + 59) * 60'000LL), "23h ago");
  EXPECT_EQ(ago(86'400'000), "1d ago");
  EXPECT_EQ(relative_age_text(0, base::WallTime{-1}), "now");

  EXPECT_EQ(duration_text(45), "45s");
  EXPECT_EQ(duration_text(65), "1m 5s");
  EXPECT_EQ(duration_text(3600), "1h 0m");
  EXPECT_EQ(duration_text(90'061), "1d 1h");
}

TEST(TransferTexts, ElapsedStateTimesPadTheSmallerUnit) {
  // 307 is 5 * 60 + 7, and 93'780 is 26 h and 180 s, with no days split off. UINT64_MAX lies 15 s
  // into its last hour, hence 00m.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0s"}, {7, "7s"}, {59, "59s"}, {60, "1m 00s"}, {307, "5m 07s"}, {3599, "59m 59s"},
      {3600, "1h 00m"}, {93'780, "26h 03m"}, {UINT64_MAX, "5124095576030431h 00m"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(format_elapsed(seconds), text) << seconds;
}

// The next change of an elapsed text is the first second at which it reads differently.
TEST(TransferTexts, ElapsedTextsChangeAtTheNextSecondOrMinute) {
  // The samples lie on both sides of the hour, where the step grows from a second to a minute:
  // 3598 gives 3599, 3599 gives 3600 and 3600 gives 3660.
  for (const std::uint64_t s : {0ull, 58ull, 59ull, 3598ull, 3599ull, 3600ull, 3659ull, 3661ull, 93'780ull}) {
    const std::uint64_t next = next_elapsed_change(s);
    EXPECT_EQ(format_elapsed(next - 1), format_elapsed(s)) << s;
    EXPECT_NE(format_elapsed(next), format_elapsed(s)) << s;
  }
  EXPECT_EQ(next_elapsed_change(UINT64_MAX - 1), UINT64_MAX) << "no wrap to a time long past";
}

}  // namespace
}  // namespace vexa::app
