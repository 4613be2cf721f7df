// How often a busy transfer wakes the UI: a worker reports progress every millisecond while the
// UI serves the queue's refresh deadlines as the App's tick does. Both count, and each is printed
// alone too: the worker's wakes and the UI's own at a deadline. `--quick` runs half a second.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/model/transfer_queue.h"

namespace {

using namespace vexa;
using SteadyClock = std::chrono::steady_clock;

class SteadyTimeSource final : public base::TimeSource {
 public:
  [[nodiscard]] base::Instant monotonic_now() const noexcept override {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
    return {static_cast<std::uint64_t>(ns / 1'000'000'000), static_cast<std::uint32_t>(ns % 1'000'000'000)};
  }
  [[nodiscard]] base::WallTime wall_now() const noexcept override { return {1'700'000'000'000}; }
  [[nodiscard]] base::LocalDateTime local_now() const noexcept override { return {}; }
};

struct WakesPerSecond {
  double worker = 0;
  double deadline = 0;
};

// Wakes per second of one transfer whose worker reports progress every millisecond.
WakesPerSecond wakes_per_entry_second(double seconds) {
  const base::Clock clock = base::clock_new(std::make_shared<SteadyTimeSource>());
  std::atomic<int> wakes{0};
  int deadline_wakes = 0;
  std::atomic<bool> stop{false};
  std::thread worker;
  app::TransferQueue queue(transport::posix_local_files(), [&] { ++wakes; }, clock,
                           [&](auto, transport::TransferJobHandle handle, auto, auto) -> std::expected<void, base::IoError> {
                             worker = std::thread([&stop, handle = std::move(handle)]() mutable {
                               for (std::uint64_t moved = 0; !stop; moved += 4096) {
                                 handle.report_transfer_progress(0, moved);
                                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
                               }
                             });
                             return {};
                           });
  auto server = std::make_shared<transport::TransferServer>();
  queue.enqueue(server, transport::transfer_jobs::Delete{});
  const int after_enqueue = wakes;
  const auto start = SteadyClock::now();
  // The UI's loop: it serves the refresh deadline when it comes, as the App's tick does.
  while (SteadyClock::now() - start < std::chrono::duration<double>(seconds)) {
    if (const auto due = queue.next_refresh_deadline()) {
      if (base::clock_now(clock) >= *due) {
        ++deadline_wakes;
        queue.refresh_due(base::clock_now(clock));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int counted = wakes - after_enqueue;
  stop = true;
  worker.join();
  return {counted / seconds, deadline_wakes / seconds};
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const WakesPerSecond wakes = wakes_per_entry_second(quick ? 0.5 : 3.0);
  std::printf("transfers.wakes_per_entry_s %.2f\n", wakes.worker + wakes.deadline);
  std::printf("transfers.wakes_per_entry_s.worker %.2f\n", wakes.worker);
  std::printf("transfers.wakes_per_entry_s.deadline %.2f\n", wakes.deadline);
  return 0;
}
