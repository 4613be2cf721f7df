// Notice texts, progress rounding and exit titles.
#include "session/session_notice.h"

#include <gtest/gtest.h>

#include <limits>

namespace vexa::session {
namespace {

// Checks the line cleaner, notice construction, progress percentages and exit titles, mostly with
// tables of inputs and expected results. The functions are called directly, without a transport or
// terminal.
TEST(NormalizeLineEndings, CollapsesWhiteSpaceAndDropsBlankLines) {
  // The last row separates a and b with multi-byte UTF-8 white space, which a cleaner that knows
  // only ASCII would leave in place.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"one\r\ntwo", "one\ntwo"},
      {"one\rtwo", "one\ntwo"},
      {"  a \t\t b  ", "a b"},
      {"\n \r\n  \n", ""},
      {"end\n", "end"},
      {"a\xC2\xA0\xE3\x80\x80" "b\n\n\nc", "a b\nc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(normalize_line_endings(c.in), c.out);
  }
}

TEST(SessionNotice, DetailEmptyAfterCleanUpIsDroppedButEmptyTextStays) {
  // The detail is white space only, so the optional itself must be empty and not hold "".
  const SessionNotice notice =
      session_notice(NoticeKind::Ssh, " Connecting ", std::string(" \r\n "), false);
  EXPECT_EQ(notice.text, "Connecting");
  EXPECT_FALSE(notice.detail.has_value());
  EXPECT_EQ(notice.tone, NoticeTone::Normal);
  const SessionNotice failed = status_notice_new(NoticeKind::Ssh, NoticeTone::Failure, "x",
                                                 std::string("why\r\nnot"), false);
  EXPECT_EQ(failed.detail, "why\nnot");
  EXPECT_EQ(failed.tone, NoticeTone::Failure);
  const SessionNotice empty = empty_session_notice(NoticeKind::Ssh);
  EXPECT_EQ(empty.text, "");
  EXPECT_TRUE(empty.clear);
}

TEST(SessionNotice, ProgressIsClampedAndRoundedHalfAwayFromZero) {
  const SessionNotice base = session_notice(NoticeKind::HandOff, "Sending", std::nullopt, false);
  // 0.125 is exact in binary, so 12.5 percent is a true tie: rounding to even would give 12, not
  // 13.
  const struct {
    float fraction;
    int percent;
  } cases[] = {{0.125F, 13}, {1.7F, 100}, {-3.0F, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
               {0.5F, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fraction);
    // An optional is compared with a plain number, so a missing progress fails even the rows that
    // expect 0.
    EXPECT_EQ(with_progress_fraction(base, c.fraction).progress, c.percent);
  }
}

TEST(SessionExitText, MessageWinsOverTheReasonTitle) {
  const struct {
    ExitReason reason;
    std::string title;
  } cases[] = {
      {ExitReason::Unspecified, "Shell exited"},
      {ExitReason::ShellExited, "Shell exited"},
      {ExitReason::Closed, "Session closed"},
      {ExitReason::Disconnected, "Disconnected"},
      {ExitReason::ConnectionLost, "Connection lost"},
      {ExitReason::Failed, "Session failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(session_exit_text({std::nullopt, std::nullopt, NoticeTone::Normal, c.reason, std::nullopt}), c.title);
  }
  // Failed has a title of its own, so "Custom" shows that the message is preferred.
  EXPECT_EQ(session_exit_text({"Custom", std::nullopt, NoticeTone::Failure, ExitReason::Failed, 1}),
            "Custom");
}

}  // namespace
}  // namespace vexa::session
