// SFTP against a local sshd (its internal SFTP): listing a folder of 100,000 entries, and
// uploading and downloading 1 GiB, beside OpenSSH's own `sftp` on the same server in
// interleaved rounds (rounds.h); the download also as the window makes it (the transfer queue,
// its worker and the folder page's updates), under the heap settings the program starts with. `--quick` uses 10,000 entries, 64 MiB and two rounds.
// `--uploads=N` instead uploads 1 GiB N times in a row and counts the uploads that stalled (no
// progress for a minute).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "app/model/transfer_queue.h"
#include "app/ssh/remote_folder_page.h"
#include "base/fake_time_source.h"
#include "base/free_heap.h"
#include "rounds.h"
#include "sftp_peer.h"
#include "ssh_client/testing/random_file.h"
#include "transport/remote_files_session.h"
#include "transport/testing/sftp_server.h"

namespace {

using namespace vexa;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds of one copy, negative when it failed.
double seconds_of(const std::function<bool()>& copy) {
  const auto start = Clock::now();
  return copy() ? seconds_since(start) : -1;
}

double mb_s(double megabytes, double seconds) { return seconds > 0 ? megabytes / seconds : 0; }

// The folder browser's part of a listing: its entries put in display order, applied to the
// page and made into rows; the best of three, in milliseconds.
double browser_apply_ms(const ssh_client::RemoteListing& listing) {
  auto server = std::make_shared<transport::TransferServer>();
  server->label = "bench";
  const base::Clock clock = base::clock_new(std::make_shared<base::FakeTimeSource>());
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    app::RemoteFolderPage page(server, clock);
    const app::AppAction asked = page.open_action();
    const auto& request =
        std::get<app::PageRequest::RemoteFiles>(std::get<app::AppAction::Request>(asked.value).request.value);
    ssh_client::RemoteListing copy = listing;
    std::reverse(copy.entries.begin(), copy.entries.end());
    const auto start = Clock::now();
    ssh_client::sort_remote_entries(copy.entries);
    std::optional<app::PageEvent> event(
        app::RemoteFilesTaskResult{request.request, transport::remote_files_results::Listing{std::move(copy)}});
    (void)page.on_task_result(event);
    const auto rows = page.list_items();
    const double taken = seconds_since(start) * 1000;
    if (rows.size() < listing.entries.size()) return -1;
    best = std::min(best, taken);
  }
  return best;
}

class SteadyTimeSource final : public base::SystemTimeSource {
 public:
  [[nodiscard]] base::LocalDateTime local_now() const noexcept override { return {}; }
};

// Seconds of one download of the remote file into the folder as the window's Download makes
// it: a job in the App's transfer queue, run by its worker, while this thread serves the
// queue's wakes and refresh deadlines as the UI thread does, handing every update to a remote
// folder page; negative when the job did not finish done.
double window_road_seconds(test_support::SftpServer& server, const fs::path& remote_file,
                           const fs::path& local_folder) {
  const base::Clock clock = base::clock_new(std::make_shared<SteadyTimeSource>());
  std::mutex mutex;
  std::condition_variable woken;
  bool wake = false;
  app::TransferQueue queue(transport::posix_local_files(),
                           [&] {
                             {
                               std::lock_guard lock(mutex);
                               wake = true;
                             }
                             woken.notify_one();
                           },
                           clock);
  auto target = std::make_shared<transport::TransferServer>();
  target->label = "bench";
  target->target = server.target();
  target->services = server.services();
  target->server_id = 1;
  app::RemoteFolderPage page(target, clock);
  ssh_client::RemoteEntry entry;
  entry.name = remote_file.filename().string();
  entry.path = remote_file.string();
  entry.kind = ssh_client::RemoteEntryKind::File;
  entry.size = fs::file_size(remote_file);
  const auto start = Clock::now();
  queue.enqueue(target, transport::transfer_jobs::Download{{entry}, local_folder.string(), "bench"});
  for (;;) {
    {
      std::unique_lock lock(mutex);
      const auto due = queue.next_refresh_deadline();
      const base::Duration left = due ? *due - base::clock_now(clock) : base::Duration{1, 0};
      const auto until = Clock::now() + std::chrono::seconds(left.seconds) + std::chrono::nanoseconds(left.nanos);
      woken.wait_until(lock, until, [&] { return wake; });
      wake = false;
    }
    (void)queue.refresh_due(base::clock_now(clock));
    app::TransferUpdate update{queue.snapshot(), queue.take_finished()};
    const std::vector<app::TransferView> finished = update.finished;
    std::optional<app::PageEvent> event(std::move(update));
    (void)page.on_task_result(event);
    for (const auto& view : finished) {
      const double taken = seconds_since(start);
      return std::holds_alternative<transport::transfer_status::Done>(view.status) ? taken : -1;
    }
  }
}

// `count` uploads of one 1 GiB file over one session, each watched: an upload without progress
// for a minute is cancelled and counted as stalled.
int repeated_uploads(transport::RemoteFilesSession& session, const fs::path& files, int count) {
  test_support::TempDir local;
  const fs::path source = local.path() / "source";
  const std::size_t size = 1u << 30;
  test_support::write_random_file(source, size, 7);
  const fs::path remote = files / "uploaded";
  int finished = 0;
  int stalled = 0;
  double slowest = 0;
  double total = 0;
  for (int i = 0; i < count; ++i) {
    const ssh_client::CancelToken cancel;
    std::atomic<std::int64_t> last_progress{Clock::now().time_since_epoch().count()};
    std::atomic<bool> done{false};
    std::atomic<bool> gave_up{false};
    std::thread watchdog([&] {
      while (!done.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const Clock::time_point last{Clock::duration{last_progress.load()}};
        if (Clock::now() - last > std::chrono::minutes(1) && !gave_up.exchange(true)) cancel.cancel();
      }
    });
    const auto start = Clock::now();
    const bool ok = session
                        .upload_file(source.string(), remote.string(), true, cancel,
                                     [&](std::uint64_t) {
                                       last_progress.store(Clock::now().time_since_epoch().count());
                                     })
                        .has_value();
    const double taken = seconds_since(start);
    done.store(true);
    watchdog.join();
    if (gave_up.load()) {
      ++stalled;
      std::printf("# upload %d stalled after %.1f s\n", i + 1, taken);
    } else if (!ok) {
      std::printf("# upload %d failed after %.1f s\n", i + 1, taken);
    } else {
      ++finished;
      slowest = std::max(slowest, taken);
      total += taken;
    }
    std::fflush(stdout);
  }
  const std::string name = "sftp.upload_1g_x" + std::to_string(count);
  std::printf("%s.finished %d\n%s.stalled %d\n%s.slowest_s %.1f\n", name.c_str(), finished,
              name.c_str(), stalled, name.c_str(), slowest);
  if (finished > 0) {
    std::printf("%s.mean_mb_s %.1f\n", name.c_str(), finished * (static_cast<double>(size) / 1e6) / total);
  }
  return finished == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's heap, whose mapped big blocks the copies' buffers meet as they do there.
  base::configure_heap();
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int uploads = argc > 1 && std::strncmp(argv[1], "--uploads=", 10) == 0 ? std::atoi(argv[1] + 10) : 0;
  const int entries = quick ? 10'000 : 100'000;
  const std::size_t big = quick ? (64u << 20) : (1u << 30);

  test_support::SftpServer server;
  auto opened = bench::open_sftp_peer(server);
  if (!opened) return 1;
  auto& session = *opened;
  if (uploads > 0) return repeated_uploads(session, server.files(), uploads);
  const ssh_client::CancelToken cancel;

  // Listing: the best of three.
  const fs::path many = server.files() / "many";
  fs::create_directory(many);
  for (int i = 0; i < entries; ++i) {
    const std::string name = (many / ("entry-" + std::to_string(i))).string();
    ::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  }
  double best = 1e9;
  std::optional<ssh_client::RemoteListing> listed;
  for (int round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    auto listing = session.list_directory(many.string(), cancel);
    const double taken = seconds_since(start);
    if (!listing || listing->entries.size() != static_cast<std::size_t>(entries)) {
      std::fprintf(stderr, "listing failed\n");
      return 1;
    }
    best = std::min(best, taken);
    listed = std::move(*listing);
  }
  std::printf("sftp.list_%dk.ms %.1f\n", entries / 1000, best * 1000);
  fs::remove_all(many);
  std::printf("remote_browser.apply_%dk.ms %.1f\n", entries / 1000, browser_apply_ms(*listed));

  test_support::TempDir local;
  const fs::path source = local.path() / "source";
  test_support::write_random_file(source, big, 42);
  const fs::path remote_source = server.files() / "source";
  fs::copy_file(source, remote_source);
  const double megabytes = static_cast<double>(big) / 1e6;
  const std::string name = quick ? "64m" : "1g";
  const fs::path known_hosts = local.path() / "known_hosts";
  std::ofstream(known_hosts) << server.sshd().known_hosts_line() << "\n";
  const fs::path remote = server.files() / "uploaded";
  const fs::path back = local.path() / "back";
  // Each copy starts with no copy in place; the one it made goes after it.
  const auto rate = [&](const fs::path& made, double taken) {
    fs::remove(made);
    return mb_s(megabytes, taken);
  };
  const auto ours_up = [&] {
    return rate(remote, seconds_of([&] {
                  return session.upload_file(source.string(), remote.string(), false, cancel, {})
                      .has_value();
                }));
  };
  const auto openssh_up = [&] {
    return rate(remote, bench::openssh_sftp(server, known_hosts,
                                     "put " + source.string() + " " + remote.string()));
  };
  const auto ours_down = [&] {
    return rate(back, seconds_of([&] {
                  return session.download_file(remote_source.string(), back.string(), cancel, {})
                      .has_value();
                }));
  };
  const auto openssh_down = [&] {
    return rate(back, bench::openssh_sftp(server, known_hosts,
                                   "get " + remote_source.string() + " " + back.string()));
  };
  const fs::path window_folder = local.path() / "window";
  fs::create_directory(window_folder);
  const auto window_down = [&] {
    return rate(window_folder / remote_source.filename(), window_road_seconds(server, remote_source, window_folder));
  };
  const int rounds = quick ? 2 : 5;
  std::printf("# %d rounds of each copy\n", rounds);
  bench::compare("sftp.upload_" + name, rounds, ours_up, openssh_up);
  bench::compare("sftp.download_" + name, rounds, ours_down, openssh_down);
  bench::compare("sftp.download_" + name + ".window_road", rounds, window_down, openssh_down);
  fs::remove(remote_source);
  return 0;
}
