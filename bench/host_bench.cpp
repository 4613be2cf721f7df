// Window host benchmark: 1,000 dropped file names quoted and typed into a shell's session (an
// App over a fake shell, which receives the bytes), the peak memory above the base while a
// preview refuses a PNG that claims 30,000 x 30,000 pixels, and the reads and polls the pty
// reader spends per MiB of a program's output. Prints "name value" lines.
//   host_bench
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "base/fake_time_source.h"
#include "host/image_decoding.h"
#include "host/shells/pty_device.h"
#include "host/shells/pty_threads.h"

namespace {

using namespace vexa;

// Times the drag move, the drop and the copy of the typed bytes; the app, its session and the file
// list are built before the clock starts.
double drop_1000_files_ms() {
  std::vector<app::FakeShell> shells;
  auto platform = std::make_unique<app::FakePlatformServices>();
  app::serve_fake_shells(*platform, shells);
  auto time = std::make_shared<base::FakeTimeSource>();
  auto window = std::make_shared<app::FakeWindowHandle>();
  window->size = {800, 600};
  app::AppParts parts = app::fake_app_parts(time, window, std::move(platform));
  parts.fonts = app::FontSizes{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
  app::App app(std::move(parts));
  app.window_state().client_width = 800;
  app.window_state().client_height = 600;
  app.open_initial_session(app::fake_shell_request());
  std::vector<std::string> files;
  // Each URI holds an escaped space and apostrophe: number 7 decodes to
  // /home/user/Pictures/holiday 7's.jpg, a name a shell can't take unquoted.
  for (int i = 0; i < 1000; ++i) files.push_back("file:///home/user/Pictures/holiday%20" + std::to_string(i) + "%27s.jpg");
  const render::GridLayout& pane = app.window_state().active_session().pane_layout;
  const double x = pane.x + pane.width / 2.0;
  const double y = pane.y + pane.height / 2.0;
  const auto start = std::chrono::steady_clock::now();
  // The drop below carries no coordinates, so this move first puts the pointer at the middle of
  // the pane.
  app.handle_window_event(app::WindowEvent::DragOver{x, y});
  app.handle_window_event(app::WindowEvent::FileDrop{files, std::nullopt, app::DropFormat::Files});
  const std::string typed = shells.at(0).typed();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  // The decoded paths alone come to 36,890 bytes, so fewer than 30,000 means names were lost. The
  // warning goes to standard error and the time is still returned.
  if (typed.size() < 30'000) std::fprintf(stderr, "host_bench: the drop typed only %zu bytes\n", typed.size());
  return spent.count();
}

// The process's high-water mark, in KiB on Linux. It never falls when memory is freed, so only
// growth past every earlier peak shows up in a difference.
long max_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The reflected CRC-32 that PNG chunks carry, a bit at a time: the register starts as all ones and
// is inverted at the end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

double refuse_bomb_peak_mb() {
  // A 1 x 1 PNG whose header claims 30,000 x 30,000 pixels.
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 2, 0, 0, 0, 0, 0, 0, 0};
  // A chunk's CRC covers its type and data but not its length: 4 + 13 bytes, starting after the
  // 8-byte signature and the 4-byte length. A wrong one could get the header refused before its
  // dimensions count.
  const std::uint32_t crc = crc32(png.data() + 12, 17);
  // PNG numbers are big-endian, so the CRC's top byte goes to offset 29 and its lowest to 32.
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  const std::vector<std::uint8_t> idat = {0, 0, 0, 10, 'I', 'D', 'A', 'T', 0x78, 0x9c, 0x63, 0, 1, 0, 0, 5, 0, 1};
  png.insert(png.end(), idat.begin(), idat.end());
  const long before = max_rss_kb();
  const auto refused = host::decode_image(png, host::FitBox{640, 640});
  if (refused) std::fprintf(stderr, "host_bench: the bomb was decoded\n");
  return static_cast<double>(max_rss_kb() - before) / 1024.0;
}

}  // namespace

struct PtyRoad {
  double reads_per_mib = 0;
  double polls_per_mib = 0;
};

// A program writes `total` bytes of 80-column lines, `write_size` bytes a write, into a raw pty
// whose master the reader reads; the chunks are taken and handed back as the UI does, at once or,
// as a UI busy with its frames does, what waits every `busy`.
PtyRoad pty_road(std::size_t total, std::size_t write_size, std::chrono::microseconds busy = {}) {
  auto pty = host::shells::open_pty({.columns = 80, .rows = 24});
  // Without a pty both figures stay 0, and main prints them as 0.0.
  if (!pty) return {};
  // Raw mode has to be set before the first write: default output processing turns each "\n" into
  // "\r\n", and the reader would get 81 bytes for each 80 written.
  termios modes{};
  ::tcgetattr(pty->slave.get(), &modes);
  ::cfmakeraw(&modes);
  ::tcsetattr(pty->slave.get(), TCSANOW, &modes);
  auto [end_tx, end_rx] = session::make_oneshot<session::Unit>();
  auto [output_tx, output_rx] = session::make_bounded<session::OutputChunk>(256);
  auto pool = std::make_shared<session::ChunkPool>(8);
  // Shared with the reader's state, so the totals can still be read here after that state is
  // handed to the thread.
  auto counts = std::make_shared<host::shells::ReaderCounts>();
  auto state = std::make_shared<host::shells::ReaderState>(host::shells::ReaderState{
      std::move(end_tx), std::make_shared<std::atomic<bool>>(false), std::move(output_tx),
      session::OutputNotifier{}, std::move(pty->master), std::make_shared<const host::shells::StopSignal>(),
      std::nullopt, pool, counts});
  std::thread reader([state] { host::shells::pty_output_reader(std::move(*state)); });
  // The slave moves into this thread and leaves with it. A slave still open elsewhere would keep
  // the master from seeing the hangup that follows the last byte.
  std::thread program([slave = std::move(pty->slave), total, write_size]() mutable {
    std::string text;
    while (text.size() < write_size) text += std::string(79, static_cast<char>('a' + text.size() % 26)) + "\n";
    // A short write advances by what was accepted, and the last one is trimmed to fit: 8 MiB in
    // 80-byte writes ends with one of 48 bytes.
    for (std::size_t done = 0; done < total;) {
      const ssize_t n = ::write(slave.get(), text.data(), std::min(write_size, total - done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  });
  std::size_t taken = 0;
  for (;;) {
    auto chunk = output_rx.try_receive();
    if (chunk) {
      // The size is read before the chunk is moved back to the pool.
      taken += chunk->size();
      pool->give(std::move(*chunk));
    } else if (chunk.error() == session::RecvError::Closed) {
      break;
    } else {
      // Sleeping after the wait, not before it, lets more chunks gather behind the first; the next
      // passes then take them without a pause until the channel is empty.
      output_rx.wait_blocking();
      std::this_thread::sleep_for(busy);
    }
  }
  program.join();
  // Both joins come before the counters are read, so the figures are final.
  reader.join();
  if (taken < total) std::fprintf(stderr, "host_bench: the reader took %zu of %zu bytes\n", taken, total);
  const double mib = static_cast<double>(taken) / (1024.0 * 1024.0);
  return {static_cast<double>(counts->reads.load()) / mib, static_cast<double>(counts->polls.load()) / mib};
}

int main() {
  // Runs first because the peak is process-wide: memory used by the other benchmarks would raise
  // the base and hide what the refusal costs.
  std::printf("preview.refuse_bomb.peak_mb %.2f\n", refuse_bomb_peak_mb());
  std::printf("host.drop_1000_files.ms %.2f\n", drop_1000_files_ms());
  const PtyRoad cat = pty_road(std::size_t{64} << 20, 131'072);
  std::printf("pty.cat.reads_per_mib %.1f\n", cat.reads_per_mib);
  std::printf("pty.cat.polls_per_mib %.1f\n", cat.polls_per_mib);
  const PtyRoad lines = pty_road(std::size_t{8} << 20, 80);
  std::printf("pty.lines.reads_per_mib %.1f\n", lines.reads_per_mib);
  std::printf("pty.lines.polls_per_mib %.1f\n", lines.polls_per_mib);
  const PtyRoad busy = pty_road(std::size_t{8} << 20, 80, std::chrono::milliseconds(2));
  std::printf("pty.lines_busy_ui.reads_per_mib %.1f\n", busy.reads_per_mib);
  std::printf("pty.lines_busy_ui.polls_per_mib %.1f\n", busy.polls_per_mib);
  return 0;
}
