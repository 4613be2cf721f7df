#include "app/model/event_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/fakes/fake_ui_waker.h"

namespace vexa::app {
namespace {

using namespace std::chrono_literals;

struct Tagged {
  int producer = 0;
  int seq = 0;
};

// Producers on many threads push interleaved events while one consumer, standing in for the UI
// thread, waits for wakes and drains. A lost wake leaves the consumer waiting with events still
// queued; a lost, repeated or reordered event breaks the per-producer sequence.
TEST(AppEventQueueTest, ManyProducersEveryEventOnceInOrderNoLostWake) {
  constexpr int kProducers = 8;
  constexpr int kPerProducer = 20000;
  constexpr int kTotal = kProducers * kPerProducer;

  auto waker = std::make_shared<FakeUiWaker>();
  EventSender<Tagged> sender(waker);

  std::vector<int> next_seq(kProducers, 0);
  int received = 0;
  int out_of_order = 0;
  int drains = 0;
  std::thread consumer([&] {
    while (received < kTotal && waker->take_wake(10s)) {
      ++drains;
      for (const Tagged& event : drain_app_events(sender)) {
        if (event.seq != next_seq[event.producer]) ++out_of_order;
        next_seq[event.producer] = event.seq + 1;
        ++received;
      }
    }
  });

  std::latch start(kProducers);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&start, sender, p] {  // each producer holds its own copy
      start.arrive_and_wait();
      for (int seq = 0; seq < kPerProducer; ++seq) push_app_event(sender, Tagged{p, seq});
    });
  }
  for (std::thread& producer : producers) producer.join();
  consumer.join();

  EXPECT_EQ(received, kTotal);
  EXPECT_EQ(out_of_order, 0);
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(next_seq[p], kPerProducer) << "producer " << p;
  EXPECT_TRUE(drain_app_events(sender).empty());
  // Wakes fold together: never two outstanding, and no more wakes than drains needed.
  EXPECT_EQ(waker->most_outstanding(), 1u);
  EXPECT_LE(waker->delivered(), static_cast<std::uint64_t>(drains) + 1);
}

TEST(AppEventQueueTest, OneWakeUntilDrainedThenWakesAgain) {
  auto waker = std::make_shared<FakeUiWaker>();
  EventSender<Tagged> sender(waker);

  push_app_event(sender, Tagged{0, 1});
  push_app_event(sender, Tagged{0, 2});
  push_app_event(sender, Tagged{0, 3});
  EXPECT_EQ(waker->delivered(), 1u);

  std::vector<Tagged> batch = drain_app_events(sender);
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0].seq, 1);
  EXPECT_EQ(batch[2].seq, 3);
  EXPECT_TRUE(drain_app_events(sender).empty());

  push_app_event(sender, Tagged{0, 4});
  EXPECT_EQ(waker->delivered(), 2u);
}

// An event whose move throws, to make an exception leave the queue's locked section.
struct ThrowOnMove {
  explicit ThrowOnMove(bool throws) : throws(throws) {}
  ThrowOnMove(ThrowOnMove&& other) : throws(other.throws) {
    if (throws) throw std::runtime_error("move failed");
  }
  ThrowOnMove& operator=(ThrowOnMove&&) = default;
  bool throws;
};

TEST(AppEventQueueDeathTest, EveryUseAfterAnExceptionUnderTheLockIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto poison = [](const EventSender<ThrowOnMove>& sender) {
    push_app_event(sender, ThrowOnMove(false));
    EXPECT_THROW(push_app_event(sender, ThrowOnMove(true)), std::runtime_error);
  };
  EXPECT_DEATH(
      {
        EventSender<ThrowOnMove> sender(std::make_shared<FakeUiWaker>());
        poison(sender);
        push_app_event(sender, ThrowOnMove(false));
      },
      "^app event queue poisoned\n$");
  EXPECT_DEATH(
      {
        EventSender<ThrowOnMove> sender(std::make_shared<FakeUiWaker>());
        poison(sender);
        drain_app_events(sender);
      },
      "^app event queue poisoned\n$");
}

}  // namespace
}  // namespace vexa::app
