/*
 * Checks, from the ends a tab would hold, that a failed local shell session delivers its message
 * once and takes no input or sizes.
 */
#include "session/failed_shell_session.h"
#include "session/transport_channels.h"

#include <gtest/gtest.h>

namespace vexa::session {
namespace {

TEST(FailedShellSession, HoldsOneNoticeAndDropsEverythingSent) {
  TransportChannels channels =
      failed_shell_session("boom", TransportKind::LocalShell);

  auto notice = channels.notices.try_receive();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, "boom");
  EXPECT_EQ(notice->detail, std::nullopt);
  EXPECT_FALSE(notice->clear);
  EXPECT_EQ(notice->tone, NoticeTone::Failure);
  EXPECT_EQ(notice->kind, NoticeKind::LocalShell);
  // Closed rather than Empty proves both that no second notice was queued and that the sender is
  // gone, since queued items come out before the close.
  EXPECT_EQ(channels.notices.try_receive().error(), RecvError::Closed);

  EXPECT_EQ(channels.output.try_receive().error(), RecvError::Closed);
  EXPECT_TRUE(channels.input.is_closed());
  EXPECT_FALSE(channels.resize.send({}));
  EXPECT_FALSE(channels.stop.valid());
  EXPECT_FALSE(channels.exit.valid());
  EXPECT_EQ(channels.transport_kind, TransportKind::LocalShell);
  // Derived from the transport kind: any kind but LocalShell would give Container here.
  EXPECT_EQ(channels.exit_notice_kind, NoticeKind::LocalShell);
}

}  // namespace
}  // namespace vexa::session
