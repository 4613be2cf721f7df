// The pump: batching, notices and the exit report, win32-input-mode, the stop requests and the
// notifier's re-arm.
#include "session/transport_session.h"

#include "base/fake_time_source.h"
#include "session/transport_channels.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::session {
namespace {

// A terminal that records what it was fed and watches for ESC [ ? 9001 h / l across feeds.
class FakeTerminal : public SessionTerminal {
 public:
  void feed(std::span<const std::uint8_t> bytes) override {
    fed.emplace_back(bytes.begin(), bytes.end());
  }
  void set_pty_writer(std::function<void(Bytes)> w) override { writer = std::move(w); }
  void clear_pty_writer() override { writer = nullptr; }
  void scan_win32_input_mode(std::span<const std::uint8_t> bytes) override {
    tail_.append(bytes.begin(), bytes.end());
    for (std::size_t at; (at = tail_.find("\x1b[?9001")) != std::string::npos &&
                         at + 7 < tail_.size();) {
      const char last = tail_[at + 7];
      if (last == 'h') change_ = Win32InputModeChange::Enabled;
      if (last == 'l') change_ = Win32InputModeChange::Disabled;
      tail_.erase(0, at + 8);
    }
    if (tail_.size() > 7) tail_.erase(0, tail_.size() - 7);
  }
  Win32InputModeChange take_win32_input_mode() override { return std::exchange(change_, {}); }
  bool kitty_keyboard_active() const override { return kitty; }

  std::vector<Bytes> fed;
  std::function<void(Bytes)> writer;
  bool kitty = false;

 private:
  std::string tail_;
  Win32InputModeChange change_ = Win32InputModeChange::None;
};

struct RecordingWaker : OutputWaker {
  int wakes = 0;
  std::vector<std::uint64_t> sessions;
  void wake() override { ++wakes; }
  void wake_session(std::uint64_t id) override { sessions.push_back(id); }
};

// A transport as a test drives it: the producer ends kept, the consumer ends in channels.
struct FakeTransport {
  explicit FakeTransport(TransportKind kind) {
    auto [stop_tx, stop_rx] = make_oneshot<Unit>();
    auto [exit_tx, exit_rx] = make_oneshot<SessionExit>();
    auto [out_tx, out_rx] = make_bounded<OutputChunk>(256);
    auto [notice_tx, notice_rx] = make_unbounded<SessionNotice>();
    auto [in_tx, in_rx] = make_unbounded<Bytes>();
    auto [size_tx, size_rx] = make_watch<TerminalSize>({});
    stop = std::move(stop_rx);
    exit = std::move(exit_tx);
    output = std::move(out_tx);
    notices = std::move(notice_tx);
    input = std::move(in_rx);
    resize = std::move(size_rx);
    channels.stop = std::move(stop_tx);
    channels.exit = std::move(exit_rx);
    channels.output = std::move(out_rx);
    channels.notices = std::move(notice_rx);
    channels.input = std::move(in_tx);
    channels.resize = std::move(size_tx);
    channels.notifier = notifier;
    channels.transport_kind = kind;
    channels.exit_notice_kind = kind == TransportKind::Ssh ? NoticeKind::Ssh : NoticeKind::LocalShell;
    if (kind == TransportKind::Ssh) {
      auto [connected_tx, connected_rx] = make_oneshot<Unit>();
      connected = std::move(connected_tx);
      channels.connected = std::move(connected_rx);
    }
  }
  void print(std::string_view text) {
    ASSERT_TRUE(output.try_send(Bytes(text.begin(), text.end())));
    notify_output(notifier);
  }

  OutputNotifier notifier;
  TransportChannels channels;
  OneshotReceiver<Unit> stop;
  OneshotSender<SessionExit> exit;
  OneshotSender<Unit> connected;
  QueueSender<OutputChunk> output;
  QueueSender<SessionNotice> notices;
  QueueReceiver<Bytes> input;
  WatchReceiver<TerminalSize> resize;
};

std::string joined(const std::vector<Bytes>& fed) {
  std::string out;
  for (const auto& b : fed) out.append(b.begin(), b.end());
  return out;
}

TEST(Pump, BatchesHoldAtMost32ChunksAndTheRestWaitsForTheNextFrame) {
  FakeTransport t(TransportKind::LocalShell);
  for (int i = 0; i < 40; ++i) t.print("x");
  auto waker = std::make_shared<RecordingWaker>();
  TransportSession session(std::move(t.channels), waker, 7);
  FakeTerminal terminal;
  auto first = pump_session_output(session, terminal, 1);
  ASSERT_EQ(terminal.fed.size(), 1U);
  EXPECT_EQ(terminal.fed[0].size(), 32U);
  EXPECT_TRUE(first.fed);
  EXPECT_TRUE(first.more);
  auto second = pump_session_output(session, terminal, 1);
  ASSERT_EQ(terminal.fed.size(), 2U);
  EXPECT_EQ(terminal.fed[1].size(), 8U);
  EXPECT_FALSE(second.more);
  EXPECT_EQ(waker->sessions, std::vector<std::uint64_t>{7});  // first activity, once
}

TEST(Pump, ABatchStopsGrowingOnceItHolds65536Bytes) {
  FakeTransport t(TransportKind::LocalShell);
  t.print(std::string(70'000, 'a'));
  t.print(std::string(10, 'b'));
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  FakeTerminal terminal;
  pump_session_output(session, terminal, 8);
  ASSERT_EQ(terminal.fed.size(), 2U);
  EXPECT_EQ(terminal.fed[0].size(), 70'000U);
  EXPECT_EQ(terminal.fed[1].size(), 10U);
}

// Under a deadline a batch goes in 4 KiB slices, so a flood overruns its share by one slice,
// not one batch; what is left waits, in order, and counts as the next batch.
TEST(Pump, UnderADeadlineABatchIsFedInSlicesAndTheRestWaits) {
  FakeTransport t(TransportKind::LocalShell);
  for (int i = 0; i < 3; ++i) t.print(std::string(70'000, 'a'));
  t.print("b");
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  FakeTerminal terminal;
  auto source = std::make_shared<base::FakeTimeSource>();
  const base::Clock clock = base::clock_new(source);
  const auto fed_bytes = [&] { return joined(terminal.fed).size(); };
  const PumpDeadline passed{&clock, base::clock_now(clock)};
  auto first = pump_session_output(session, terminal, 8, passed);
  EXPECT_EQ(fed_bytes(), 4096U) << "a passed deadline still feeds one slice";
  EXPECT_EQ(first.fed_bytes, 4096U) << "only what was fed counts";
  EXPECT_TRUE(first.more);
  // Before the deadline the budget in batches is what stops the pump.
  const PumpDeadline later{&clock, base::clock_now(clock) + base::Duration::from_millis(5)};
  EXPECT_EQ(pump_session_output(session, terminal, 1, later).fed_bytes, 70'000U - 4096U);
  EXPECT_EQ(fed_bytes(), 70'000U);
  EXPECT_FALSE(pump_session_output(session, terminal, 8, later).more);
  EXPECT_EQ(joined(terminal.fed), std::string(210'000, 'a') + "b");
}

// A local shell's chunks go back to its reader's pool once fed, emptied; a batch the deadline
// left half fed is still the session's.
TEST(Pump, FedChunksGoBackToThePoolOnlyOnceFed) {
  FakeTransport t(TransportKind::LocalShell);
  auto pool = std::make_shared<ChunkPool>(8);
  t.channels.chunk_pool = pool;
  t.print(std::string(70'000, 'a'));
  t.print("b");
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  FakeTerminal terminal;
  auto source = std::make_shared<base::FakeTimeSource>();
  const base::Clock clock = base::clock_new(source);
  pump_session_output(session, terminal, 8, PumpDeadline{&clock, base::clock_now(clock)});
  EXPECT_EQ(pool->take().capacity(), 0U);
  pump_session_output(session, terminal, 8);
  EXPECT_EQ(joined(terminal.fed), std::string(70'000, 'a') + "b");
  for (int i = 0; i < 2; ++i) {
    const OutputChunk back = pool->take();
    EXPECT_TRUE(back.empty());
    EXPECT_GT(back.capacity(), 0U);
  }
  EXPECT_EQ(pool->take().capacity(), 0U);
}

TEST(Pump, AfterTheQueueRanDryTheNextOutputWakesAgain) {
  FakeTransport t(TransportKind::LocalShell);
  auto waker = std::make_shared<RecordingWaker>();
  TransportSession session(std::move(t.channels), waker, 1);
  FakeTerminal terminal;
  t.print("a");
  t.print("b");
  EXPECT_EQ(waker->wakes, 1);
  pump_session_output(session, terminal, 4);
  t.print("c");
  EXPECT_EQ(waker->wakes, 2);
  pump_session_output(session, terminal, 4);
  EXPECT_EQ(joined(terminal.fed), "abc");
}

TEST(Pump, Win32InputModeFollowsALocalShellEvenWhenTheSequenceIsSplit) {
  for (const TransportKind kind : {TransportKind::LocalShell, TransportKind::Ssh}) {
    SCOPED_TRACE(static_cast<int>(kind));
    FakeTransport t(kind);
    TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
    FakeTerminal terminal;
    t.print("\x1b[?90");
    pump_session_output(session, terminal, 1);
    t.print("01h");
    pump_session_output(session, terminal, 1);
    EXPECT_EQ(input_encoding_mode(session, terminal), kind == TransportKind::LocalShell ? InputEncoding::Win32Records : InputEncoding::Engine);
    terminal.kitty = true;
    EXPECT_EQ(input_encoding_mode(session, terminal), kind == TransportKind::LocalShell ? InputEncoding::EngineThenText : InputEncoding::Engine);
    t.print("\x1b[?9001l");
    pump_session_output(session, terminal, 1);
    EXPECT_EQ(input_encoding_mode(session, terminal), InputEncoding::Engine);
  }
}

TEST(Pump, SshExitGivesOneNoticeAndTheTabStaysOpen) {
  FakeTransport t(TransportKind::Ssh);
  ASSERT_TRUE(t.notices.try_send(session_notice(NoticeKind::Ssh, "Connecting", std::nullopt, false)));
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  FakeTerminal terminal;
  t.exit.send(SessionExit{std::nullopt, std::nullopt, NoticeTone::Normal, ExitReason::Disconnected, 7});
  EXPECT_EQ(session.exit_status(), std::nullopt) << "the report is taken by a pump only";
  auto result = pump_session_output(session, terminal, 4);
  EXPECT_EQ(session.exit_status(), 7U);
  ASSERT_EQ(result.notices.size(), 2U);
  EXPECT_EQ(result.notices[0].text, "Connecting");
  EXPECT_EQ(result.notices[1].text, "Disconnected");
  EXPECT_EQ(result.notices[1].kind, NoticeKind::Ssh);
  EXPECT_FALSE(result.finished);
  EXPECT_FALSE(pump_session_output(session, terminal, 4).finished);
}

// A reconnect asked for between the thread's end and the next pump finds the exit.
TEST(Pump, AnArrivedExitIsTakenBeforeThePumpAndItsNoticeStillComes) {
  FakeTransport t(TransportKind::Ssh);
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  FakeTerminal terminal;
  EXPECT_FALSE(session.take_arrived_exit());
  t.exit.send(SessionExit{std::nullopt, std::nullopt, NoticeTone::Normal, ExitReason::Disconnected, 7});
  EXPECT_TRUE(session.take_arrived_exit());
  EXPECT_TRUE(session.exited());
  auto result = pump_session_output(session, terminal, 4);
  ASSERT_EQ(result.notices.size(), 1U);
  EXPECT_EQ(result.notices[0].text, "Disconnected");
}

TEST(Pump, LocalShellFinishesAfterItsLastOutputAndDropsInputAfterTheExit) {
  FakeTransport t(TransportKind::LocalShell);
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  FakeTerminal terminal;
  session.connect_terminal_replies(terminal);
  ASSERT_TRUE(terminal.writer);
  session.send_input({'l', 's'}, {5, 0});
  EXPECT_EQ(t.input.try_receive(), (Bytes{'l', 's'}));
  for (int i = 0; i < 40; ++i) t.print("z");
  t.exit.send(SessionExit{std::nullopt, std::nullopt, NoticeTone::Normal, ExitReason::Unspecified, std::nullopt});
  auto first = pump_session_output(session, terminal, 1);
  EXPECT_FALSE(first.finished);
  EXPECT_TRUE(first.more);
  EXPECT_FALSE(terminal.writer);  // replies are cut with the input
  session.send_input({'x'}, {9, 0});
  EXPECT_EQ(session.last_input_at(), (base::Instant{5, 0}));
  EXPECT_TRUE(pump_session_output(session, terminal, 1).finished);
  EXPECT_EQ(joined(terminal.fed), std::string(40, 'z'));
  // The input channel closed for the transport once its last sender went.
  EXPECT_EQ(t.input.try_receive().error(), RecvError::Closed);
}

TEST(Pump, AnExitTitleThatIsBlankEndsWithoutANotice) {
  FakeTransport t(TransportKind::LocalShell);
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  FakeTerminal terminal;
  t.exit.send(SessionExit{std::string("  "), std::nullopt, NoticeTone::Normal, ExitReason::Unspecified, std::nullopt});
  auto result = pump_session_output(session, terminal, 1);
  EXPECT_TRUE(result.notices.empty());
  EXPECT_TRUE(result.finished);
}

// Bytes held for the transport's being up go ahead of its output: for SSH once the connected
// signal came, for the others with their first output; a transport that ends first drops them.
TEST(Pump, BytesForWhenUpWaitForTheConnectionAndGoWithAnEndBeforeIt) {
  for (const TransportKind kind : {TransportKind::Ssh, TransportKind::Container}) {
    FakeTransport t(kind);
    TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
    FakeTerminal terminal;
    session.feed_when_up(Bytes{'u', 'p', ' '});
    (void)pump_session_output(session, terminal, 4);
    EXPECT_TRUE(terminal.fed.empty());
    if (kind == TransportKind::Ssh) t.connected.send(Unit{});
    t.print("out");
    (void)pump_session_output(session, terminal, 4);
    EXPECT_EQ(joined(terminal.fed), "up out");
    t.print(" more");
    (void)pump_session_output(session, terminal, 4);
    EXPECT_EQ(joined(terminal.fed), "up out more") << "once";

    FakeTransport ends(kind);
    TransportSession failed(std::move(ends.channels), std::make_shared<RecordingWaker>(), 2);
    FakeTerminal untouched;
    failed.feed_when_up(Bytes{'u', 'p'});
    ends.exit.send(SessionExit{std::nullopt, std::nullopt, NoticeTone::Failure, ExitReason::Failed, std::nullopt});
    ends.connected = {};
    (void)pump_session_output(failed, untouched, 4);
    EXPECT_TRUE(untouched.fed.empty());
  }
}

TEST(StopRequests, CancelOnlyBeforeConnectingDisconnectStillWorks) {
  FakeTransport t(TransportKind::Ssh);
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  FakeTerminal terminal;
  t.connected.send(Unit{});
  EXPECT_TRUE(pump_session_output(session, terminal, 1).connected);
  EXPECT_FALSE(cancel_connecting(session));
  EXPECT_EQ(request_disconnect(session), NoticeKind::Ssh);
  EXPECT_TRUE(t.stop.try_receive().has_value());
  EXPECT_EQ(request_disconnect(session), std::nullopt);  // the stop end is used up
}

TEST(StopRequests, CancelWhileConnectingReachesTheTransport) {
  FakeTransport t(TransportKind::Ssh);
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  EXPECT_TRUE(cancel_connecting(session));
  EXPECT_TRUE(t.stop.try_receive().has_value());
  EXPECT_FALSE(cancel_connecting(session));
}

TEST(StopRequests, LocalShellsAreNotStoppedThisWay) {
  FakeTransport t(TransportKind::LocalShell);
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  EXPECT_EQ(request_disconnect(session), std::nullopt);
  EXPECT_EQ(t.stop.try_receive().error(), RecvError::Empty);
}

TEST(Resize, OnlyTheNewestSizeReachesTheTransport) {
  FakeTransport t(TransportKind::Ssh);
  TransportSession session(std::move(t.channels), std::make_shared<RecordingWaker>(), 1);
  session.resize(80, 24, 0, 0);
  session.resize(120, 40, 960, 640);
  EXPECT_EQ(t.resize.try_changed(),
            (TerminalSize{.columns = 120, .rows = 40, .pixel_width = 960, .pixel_height = 640}));
  EXPECT_EQ(t.resize.try_changed().error(), RecvError::Empty);
}

}  // namespace
}  // namespace vexa::session
