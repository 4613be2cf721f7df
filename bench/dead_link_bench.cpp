// Dead-link benchmark: an SSH tab of an App on fakes, its server's processes on loopback stopped
// with SIGSTOP (the link goes silent, nothing ends it), then the seconds until the tab shows
// "Connection lost": once with the window activated again right after the stop, as the window
// host reports it, and once with nothing but the keepalives. Each is the median of a few rounds
// (each with a server of its own), with "ServerAliveInterval 5" and "ServerAliveCountMax 2" in
// the configuration and again with neither (the client's own 30 s and 3). Needs a real sshd.
// Prints "name value" lines.
//   dead_link_bench [--quick]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_window_handle.h"
#include "app/testing/run_app.h"
#include "app/testing/screen_rows.h"
#include "base/fake_time_source.h"
#include "base/runtime_thread.h"
#include "base/testing/temp_dir.h"
#include "ssh_client/testing/sshd.h"
#include "transport/ssh_services.h"

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

enum class Notice { Activation, Keepalives };

// One round: the seconds from the stop to the lost connection, or nothing when the tab never
// came up or never ended.
std::optional<double> lost_after_stop(const std::string& keepalive_lines, Notice notice) {
  test_support::Sshd server;
  if (!server.running()) {
    std::fprintf(stderr, "sshd did not start: %s\n", server.log().c_str());
    return std::nullopt;
  }
  test_support::TempDir home;
  home.write(".ssh/config", server.config_entry("box") + keepalive_lines);
  home.write(".ssh/known_hosts", server.known_hosts_line() + "\n");
  auto services = transport::SshServices::create_with_home(home.path(), "root", [](transport::SshEvent) {});
  auto time = std::make_shared<base::FakeTimeSource>();
  auto window = std::make_shared<app::FakeWindowHandle>();
  app::AppParts parts = app::fake_app_parts(time, window, std::make_unique<app::FakePlatformServices>());
  parts.fonts = {12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
  auto app = std::make_unique<app::AppCore>(std::move(parts), services);
  app->window_state().client_width = 800;
  app->window_state().client_height = 600;

  auto target = services->catalog().resolve_server(ssh_client::server_id_of("box"));
  if (!target) return std::nullopt;
  app::LaunchRequest request;
  request.applet = app::Applet::Terminal;
  request.target = std::make_shared<const ssh_client::SshTarget>(std::move(*target));
  app->open_initial_session(request);
  app->handle_window_event(app::WindowEvent::Focused{true});
  const auto active = [&]() -> app::Session& { return app->window_state().active_session_mut(); };
  const std::string line = "echo alive-$((2*3))\n";
  app->send_input_to_active(session::Bytes(line.begin(), line.end()));
  const bool alive = app::testing::run_app_until(*app, *time, [&] {
    for (const std::string& row : app::testing::screen_rows(*active().terminal)) {
      if (row.ends_with("alive-6")) return true;
    }
    return false;
  });
  if (!alive) return std::nullopt;

  // The user is away while the link dies, and comes back at once.
  app->handle_window_event(app::WindowEvent::Focused{false});
  server.pause();
  const auto stopped = Clock::now();
  if (notice == Notice::Activation) app->handle_window_event(app::WindowEvent::Focused{true});
  const bool lost = app::testing::run_app_until(*app, *time, [&] { return active().transport->exited(); },
                                                std::chrono::seconds(150));
  const double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
  server.resume();
  const bool said_lost = active().tracked_target && active().tracked_target->text == "Connection lost";
  app.reset();
  if (!base::wait_for_runtime_threads(std::chrono::seconds(30))) {
    std::printf("# the tab's thread was still running 30 s after the App closed\n");
  }
  if (!lost || !said_lost) return std::nullopt;
  return seconds;
}

// The median of the rounds, printed under the name; false when no round ended as it should.
bool report(const char* name, int rounds, const std::string& keepalive_lines, Notice notice) {
  std::vector<double> seconds;
  for (int i = 0; i < rounds; ++i) {
    if (auto s = lost_after_stop(keepalive_lines, notice)) {
      seconds.push_back(*s);
    } else {
      std::printf("# %s round %d: the tab did not end with \"Connection lost\"\n", name, i);
    }
  }
  if (seconds.empty()) return false;
  std::sort(seconds.begin(), seconds.end());
  std::printf("%s %.2f\n", name, seconds[seconds.size() / 2]);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int rounds = quick ? 1 : 3;
  const std::string five_by_two = "  ServerAliveInterval 5\n  ServerAliveCountMax 2\n";
  bool ok =
      report("ssh.dead_link.lost_after_activation_s", rounds, five_by_two, Notice::Activation);
  ok &= report("ssh.dead_link.lost_by_keepalives_s", rounds, five_by_two, Notice::Keepalives);
  ok &= report("ssh.dead_link.defaults.lost_after_activation_s", rounds, "", Notice::Activation);
  // Two minutes a round: one is enough.
  ok &= report("ssh.dead_link.defaults.lost_by_keepalives_s", 1, "", Notice::Keepalives);
  return ok ? 0 : 1;
}
