/*
 * Drives the exit notice through real TransportSession objects whose far ends the tests hold, so
 * an exit can be reported and a stop request observed without any program running. The tests cover
 * the single-session call over several kinds of ending, the deadline case, and the walk over a
 * split tree. Each also relies on a repeated call or a prepared tracked target to tell a stored
 * notice from one that was there already.
 */
#include "app/model/session_exit_notice.h"

#include <gtest/gtest.h>

#include "app/model/dock_test_util.h"
#include "session/transport_channels.h"
#include "session/transport_session.h"

namespace vexa::app {
namespace {

using session::NoticeKind;
using session::NoticeTone;
using session::OneshotReceiver;
using session::OneshotSender;
using session::SessionExit;
using session::SessionNotice;
using session::TransportChannels;
using session::TransportKind;
using session::TransportSession;
using session::Unit;
using session::make_oneshot;
using session::status_notice_new;

using namespace dock_testing;

// The far end of a transport: its stop request, and its exit report while unsent.
struct FarEnd {
  OneshotReceiver<Unit> stop;
  OneshotSender<SessionExit> exit;
  // Takes the request out of the channel if there is one, without waiting for it.
  bool asked_to_stop() { return stop.try_receive().has_value(); }
};

// A transport of that kind; with an exit, one that has already reported it.
FarEnd attach_transport(Session& session, TransportKind kind, NoticeKind exit_kind,
                        std::optional<SessionExit> exit = std::nullopt) {
  // The channels are cut crosswise: the transport gets the stop sender and the exit receiver, the
  // test keeps the opposite ends.
  TransportChannels channels;
  FarEnd far;
  auto [stop_tx, stop_rx] = make_oneshot<Unit>();
  auto [exit_tx, exit_rx] = make_oneshot<SessionExit>();
  channels.stop = std::move(stop_tx);
  channels.exit = std::move(exit_rx);
  channels.transport_kind = kind;
  channels.exit_notice_kind = exit_kind;
  far.stop = std::move(stop_rx);
  far.exit = std::move(exit_tx);
  // Sent before the transport is built, so the report is already waiting in the channel. Without
  // an exit the sender goes back to the test unused and stays open as long as the far end lives.
  if (exit) (void)far.exit.send(std::move(*exit));
  session.transport =
      std::make_unique<TransportSession>(std::move(channels), nullptr, session.id.value);
  return far;
}

SessionExit exit_with(std::optional<std::uint32_t> code) {
  SessionExit exit;
  exit.exit_code = code;
  return exit;
}

// The literal has to match the text that record_session_exit looks up for NoticeDisconnecting,
// because the notices are compared whole.
SessionNotice disconnecting(NoticeKind kind = NoticeKind::Ssh) {
  return status_notice_new(kind, NoticeTone::Normal, "Disconnecting", std::nullopt, false);
}

TEST(SessionExitNotice, OnlyAnEndWithAnExitCodeShowsTheNoticeAndNothingIsStopped) {
  // Every case starts from this notice, so a call that should do nothing is told apart from one
  // that clears or replaces the target.
  const SessionNotice connected =
      status_notice_new(NoticeKind::Ssh, NoticeTone::Normal, "Connected", std::nullopt, false);
  struct Case {
    const char* name;
    TransportKind kind;
    NoticeKind notice_kind;
    std::optional<SessionExit> exit;
    std::optional<SessionNotice> shown;  // none: the earlier notice stays
  };
  const Case cases[] = {
      {"running ssh", TransportKind::Ssh, NoticeKind::Ssh, std::nullopt, std::nullopt},
      {"ssh ended by code 3", TransportKind::Ssh, NoticeKind::Ssh, exit_with(3), disconnecting()},
      {"ssh lost, no code", TransportKind::Ssh, NoticeKind::Ssh, exit_with(std::nullopt),
       std::nullopt},
      {"shell ended by code 0", TransportKind::LocalShell, NoticeKind::LocalShell, exit_with(0),
       disconnecting(NoticeKind::LocalShell)},
      {"container shell ended by code 255", TransportKind::Container, NoticeKind::Container,
       exit_with(255), disconnecting(NoticeKind::Container)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session = dock_testing::session(1);
    session.tracked_target = connected;
    FarEnd far = attach_transport(session, c.kind, c.notice_kind, c.exit);
    EXPECT_EQ(record_session_exit(session), c.shown.has_value());
    EXPECT_EQ(session.tracked_target, c.shown.value_or(connected));
    EXPECT_FALSE(far.asked_to_stop());
    // False in every case: either the notice is now stored without a deadline, or there is still
    // no exit code to act on.
    EXPECT_FALSE(record_session_exit(session)) << "shown already";
  }
  // A session without a transport is turned away by the first check and gets no tracked target.
  Session page = dock_testing::session(2);
  EXPECT_FALSE(record_session_exit(page));
  EXPECT_FALSE(page.tracked_target);
}

TEST(SessionExitNotice, TheSameNoticeIsStoredAgainOnlyWhenItHasADeadline) {
  Session timed = dock_testing::session(1);
  FarEnd far = attach_transport(timed, TransportKind::Ssh, NoticeKind::Ssh, exit_with(1));
  timed.tracked_target = disconnecting();
  // Only the presence of a deadline matters to match_rank, not its value. The same text would
  // otherwise count as unchanged; with the deadline it ranks as different, so the call returns
  // true and the deadline goes.
  timed.tracked_target_deadline = base::Instant{};
  EXPECT_TRUE(record_session_exit(timed));
  EXPECT_EQ(timed.tracked_target, disconnecting());
  EXPECT_FALSE(timed.tracked_target_deadline);
}

TEST(SessionExitNotice, RefreshVisitsEverySessionOfTheTreeAndMarksWhatChanged) {
  // Sessions 1 and 2 share one dock and 3 sits across the split, so reaching 3 shows that the walk
  // crosses docks. Session 2 has no transport and must not disturb it.
  DockNode root = side_by_side(leaf({1, 2}), leaf({3}));
  Session& running = *find_session_by_id_mut(root, SessionId{1});
  Session& ended = *find_session_by_id_mut(root, SessionId{3});
  std::vector<FarEnd> far;
  far.push_back(attach_transport(running, TransportKind::Ssh, NoticeKind::Ssh));
  far.push_back(attach_transport(ended, TransportKind::Ssh, NoticeKind::Ssh, exit_with(2)));
  EXPECT_TRUE(refresh_exit_notices(root));
  EXPECT_FALSE(running.tracked_target);
  // An untouched session must not be marked, even though another one in the same tree changed.
  EXPECT_EQ(running.dirty & dirty::tracked_target, 0u);
  EXPECT_FALSE(far[0].asked_to_stop());
  EXPECT_EQ(ended.tracked_target, disconnecting());
  EXPECT_NE(ended.dirty & dirty::tracked_target, 0u);
  // Session 3 now holds the notice without a deadline, so the second pass finds nothing to change.
  EXPECT_FALSE(refresh_exit_notices(root));
}

}  // namespace
}  // namespace vexa::app
