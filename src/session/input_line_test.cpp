// The two kinds of input on a full queue: replies dropped and never ahead of the user's input,
// which waits in order and goes as the transport takes, woken by the take; and the device the
// UI thread writes into itself while nothing waits.
#include "session/input_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vexa::session {
namespace {

struct CountingWaker : OutputWaker {
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;
  void wake() override {
    std::lock_guard lock(mutex);
    ++wakes;
    woken.notify_all();
  }
  void wake_session(std::uint64_t) override {}
};

// A device that takes up to `room` bytes while nothing is queued, as a pty's writer lets it.
struct Device : DirectInput {
  std::size_t write_now(std::span<const std::uint8_t> bytes,
                        const QueueSender<Bytes>& queue) override {
    if (queue.has_queued()) return 0;
    const std::size_t n = std::min(room, bytes.size());
    got.append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    room -= n;
    return n;
  }
  std::size_t room = 0;
  std::string got;
};

// A line over a queue of `bound` bytes whose notifier counts its wakes.
struct Line {
  explicit Line(std::size_t bound, std::shared_ptr<DirectInput> device = nullptr)
      : Line(make_byte_bounded<Bytes>(bound), std::move(device)) {}
  Line(std::pair<QueueSender<Bytes>, QueueReceiver<Bytes>> ends,
       std::shared_ptr<DirectInput> device)
      : line(std::move(ends.first), notifier, std::move(device)),
        transport(std::move(ends.second)) {
    notifier.set_waker(waker);
  }
  OutputNotifier notifier;
  std::shared_ptr<CountingWaker> waker = std::make_shared<CountingWaker>();
  InputLine line;
  QueueReceiver<Bytes> transport;
};

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(InputLine, RepliesPastTheBoundAreDroppedAndTypedInputWaitsInOrderUntilATakeMakesRoom) {
  Line fixture(8);
  InputLine& line = fixture.line;
  QueueReceiver<Bytes>& rx = fixture.transport;
  const auto& waker = fixture.waker;

  line.send_reply(bytes("abc"));
  line.send_reply(bytes("defgh"));  // fills the bound exactly
  line.send_reply(bytes("x"));
  line.send_typed(bytes("12345"));
  EXPECT_EQ(line.waiting_bytes(), 5U);
  EXPECT_EQ(waker->wakes, 0);

  // The take wakes the UI; a reply that fits now still may not pass the waiting input.
  EXPECT_EQ(text(*rx.try_receive()), "abc");
  EXPECT_EQ(waker->wakes, 1);
  line.send_reply(bytes("y"));
  line.flush();  // the room is 3: the rest of the input waits
  EXPECT_EQ(line.waiting_bytes(), 2U);
  line.send_typed(bytes("67"));
  line.send_reply(bytes("z"));

  fixture.notifier.clear_pending();
  EXPECT_EQ(text(*rx.try_receive()), "defgh");
  EXPECT_EQ(waker->wakes, 2);
  line.flush();
  EXPECT_EQ(line.waiting_bytes(), 0U);
  line.send_reply(bytes("R"));  // room again and nothing waits: it goes

  std::string taken;
  while (auto item = rx.try_receive()) taken += text(*item);
  EXPECT_EQ(taken, "1234567R");

  rx = QueueReceiver<Bytes>();
  line.send_typed(bytes("lost with the transport"));
  EXPECT_TRUE(line.closed());
  EXPECT_EQ(line.waiting_bytes(), 0U);
}

// The UI thread flushes only when woken; the transport's thread takes as it likes.
TEST(InputLine, ALongPasteGoesInPiecesOfTheRoomAsTheTransportTakes) {
  Line fixture(16);
  InputLine& line = fixture.line;
  const auto& waker = fixture.waker;
  std::string paste;
  for (int i = 0; paste.size() < 5000; ++i) paste += std::to_string(i) + ",";

  std::string taken;
  std::thread transport([&, rx = std::move(fixture.transport)]() mutable {
    while (taken.size() < paste.size()) {
      auto item = rx.receive_blocking();
      ASSERT_TRUE(item);
      EXPECT_LE(item->size(), 16U);
      taken += text(*item);
    }
  });
  line.send_typed(bytes(paste.substr(0, 3000)));
  line.send_typed(bytes(paste.substr(3000)));
  for (int seen = 0; line.waiting_bytes() > 0;) {
    std::unique_lock lock(waker->mutex);
    waker->woken.wait(lock, [&] { return waker->wakes > seen; });
    seen = waker->wakes;
    lock.unlock();
    fixture.notifier.clear_pending();
    line.flush();
  }
  transport.join();
  EXPECT_EQ(taken, paste);
}

// What the device does not take is queued first in line; while the user's input waits in the
// line, nothing goes to the device, not even when the queue is empty and the device has room.
TEST(InputLine, TheDeviceTakesInputOnlyWhileNothingWaitsOrIsQueued) {
  auto device = std::make_shared<Device>();
  Line fixture(8, device);
  InputLine& line = fixture.line;
  QueueReceiver<Bytes>& rx = fixture.transport;
  const auto take_all = [&] {
    std::string taken;
    while (auto item = rx.try_receive()) taken += text(*item);
    return taken;
  };

  device->room = 3;
  line.send_typed(bytes("abc"));
  line.send_reply(bytes("R1"));
  line.send_typed(bytes("defghijklmn"));  // the queue takes 6 beside R1, "jklmn" waits
  EXPECT_EQ(device->got, "abc");
  EXPECT_EQ(line.waiting_bytes(), 5U);

  EXPECT_EQ(take_all(), "R1defghi");
  device->room = 100;
  line.send_reply(bytes("R2"));  // dropped: input waits
  line.send_typed(bytes("o"));
  EXPECT_EQ(device->got, "abc");
  EXPECT_EQ(take_all(), "jklmno");

  device->room = 2;
  line.send_typed(bytes("pqrs"));
  line.send_reply(bytes("R3"));
  EXPECT_EQ(device->got, "abcpq");
  EXPECT_EQ(take_all(), "rsR3");
  device->room = 10;
  line.send_reply(bytes("R4"));
  line.send_typed(bytes("t"));
  EXPECT_EQ(device->got, "abcpqR4t");
  EXPECT_EQ(take_all(), "");
}

}  // namespace
}  // namespace vexa::session
