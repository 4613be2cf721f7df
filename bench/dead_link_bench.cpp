// Dead-link benchmark: an SSH tab of an App on fakes, its server's processes on loopback stopped
// with SIGSTOP (the link goes silent, nothing ends it), then the seconds until the tab shows
// "Connection lost": once with the window activated again right after the stop, as the window
// host reports it, and once with nothing but the keepalives. Each is the median of a few rounds
// (each with a server of its own), with "ServerAliveInterval 5" and "ServerAliveCountMax 2" in
// the configuration and again with neither (the client's own 30 s and 3). Then the same for a
// saved forward under the defaults, started as the program starts the ones marked to start at
// launch and with a connection held open through it, its server's listener stopped too: the
// seconds from the activation to the forward waiting to reconnect. Needs a real sshd. Prints
// "name value" lines.
//   dead_link_bench [--quick]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/window_state.h"
#include "app/testing/run_app.h"
#include "app/testing/screen_rows.h"
#include "base/fake_time_source.h"
#include "base/runtime_thread.h"
#include "base/testing/loopback.h"
#include "base/testing/temp_dir.h"
#include "base/unique_fd.h"
#include "ssh_client/testing/sshd.h"
#include "transport/ssh_services.h"

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

enum class Notice { Activation, Keepalives };

// A server of its own, a home whose configuration names it "box" (with the keepalive lines),
// and an App on fakes over the SSH services of that home.
struct Rig {
  explicit Rig(const std::string& keepalive_lines) {
    home.write(".ssh/config", server.config_entry("box") + keepalive_lines);
    home.write(".ssh/known_hosts", server.known_hosts_line() + "\n");
    services = transport::SshServices::create_with_home(home.path(), "root", [](transport::SshEvent) {},
                                                        home.path() / "ssh-forwards.db");
    app::AppParts parts = app::fake_app_parts(time, std::make_shared<app::FakeWindowHandle>(),
                                              std::make_unique<app::FakePlatformServices>());
    parts.fonts = {12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    app = std::make_unique<app::AppCore>(std::move(parts), services);
    app->window_state().client_width = 800;
    app->window_state().client_height = 600;
  }
  // The user is away while the link dies, and comes back at once: the window is activated right
  // after the stop when asked. The listener is stopped too when asked. The time of the stop.
  Clock::time_point stop_server(Notice notice, bool listener = false) {
    app->handle_window_event(app::WindowEvent::Focused{false});
    server.pause(listener);
    const auto stopped = Clock::now();
    if (notice == Notice::Activation) app->handle_window_event(app::WindowEvent::Focused{true});
    return stopped;
  }
  bool run_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    return app::testing::run_app_until(*app, *time, done, limit);
  }
  // Closes the App and the services, and waits for their threads.
  void close(const char* what) {
    server.resume();
    app.reset();
    services.reset();
    if (!base::wait_for_runtime_threads(std::chrono::seconds(30))) {
      std::printf("# the %s's thread was still running 30 s after the App closed\n", what);
    }
  }

  test_support::Sshd server;
  test_support::TempDir home;
  std::shared_ptr<transport::SshServices> services;
  std::shared_ptr<base::FakeTimeSource> time = std::make_shared<base::FakeTimeSource>();
  std::unique_ptr<app::AppCore> app;
};

// A rig whose server started; none (with the server's log printed) otherwise.
std::unique_ptr<Rig> make_rig(const std::string& keepalive_lines) {
  auto rig = std::make_unique<Rig>(keepalive_lines);
  if (rig->server.running()) return rig;
  std::fprintf(stderr, "sshd did not start: %s\n", rig->server.log().c_str());
  return nullptr;
}

// One round: the seconds from the stop to the lost connection, or nothing when the tab never
// came up or never ended.
std::optional<double> lost_after_stop(const std::string& keepalive_lines, Notice notice) {
  auto rig = make_rig(keepalive_lines);
  if (!rig) return std::nullopt;
  app::AppCore& app = *rig->app;
  auto target = rig->services->catalog().resolve_server(ssh_client::server_id_of("box"));
  if (!target) return std::nullopt;
  app::LaunchRequest request;
  request.applet = app::Applet::Terminal;
  request.target = std::make_shared<const ssh_client::SshTarget>(std::move(*target));
  app.open_initial_session(request);
  app.handle_window_event(app::WindowEvent::Focused{true});
  const auto active = [&]() -> app::Session& { return app.window_state().active_session_mut(); };
  const std::string line = "echo alive-$((2*3))\n";
  app.send_input_to_active(session::Bytes(line.begin(), line.end()));
  const bool alive = rig->run_until([&] {
    for (const std::string& row : app::testing::screen_rows(*active().terminal)) {
      if (row.ends_with("alive-6")) return true;
    }
    return false;
  });
  if (!alive) return std::nullopt;

  const auto stopped = rig->stop_server(notice);
  const bool lost = rig->run_until([&] { return active().transport->exited(); }, std::chrono::seconds(150));
  const double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
  const bool said_lost = active().tracked_target && active().tracked_target->text == "Connection lost";
  rig->close("tab");
  if (!lost || !said_lost) return std::nullopt;
  return seconds;
}

// One round for a saved local forward on a server with the default keepalives, marked to start
// at launch, with a connection held open through it to a listener that never reads: the seconds
// from the window's activation right after the stop to the forward shown waiting to reconnect,
// or nothing when it never came up or never went down.
std::optional<double> forward_down_after_activation() {
  auto rig = make_rig("");
  if (!rig) return std::nullopt;
  rig->app->handle_window_event(app::WindowEvent::Focused{true});
  std::uint16_t sink_port = 0;
  const base::UniqueFd sink(test_support::listen_on_loopback(sink_port));
  transport::ForwardService& forwards = rig->services->forwards();
  const transport::SavedForward saved{0, ssh_client::server_id_of("box"), transport::ForwardKind::Local,
                                      test_support::free_port(), transport::ForwardDestination{"127.0.0.1", sink_port},
                                      "", true};
  const auto id = forwards.save_forward(saved);
  if (!id) return std::nullopt;
  forwards.start_saved_forwards();
  const auto in = [&]<class S>(S) {
    const auto forward = forwards.find_forward(*id);
    return forward && std::holds_alternative<S>(forwards.forward_state(*forward));
  };
  if (!rig->run_until([&] { return in(transport::forward_states::On{}); })) return std::nullopt;
  const base::UniqueFd held = test_support::connect_loopback(saved.port);
  if (!held || !rig->run_until([&] { return test_support::connected_to(sink_port); })) return std::nullopt;

  const auto activated = rig->stop_server(Notice::Activation, true);
  const bool down =
      rig->run_until([&] { return in(transport::forward_states::Reconnecting{}); }, std::chrono::seconds(150));
  const double seconds = std::chrono::duration<double>(Clock::now() - activated).count();
  (void)forwards.stop_forward(*id);
  rig->close("forward");
  if (!down) return std::nullopt;
  return seconds;
}

// The median of the rounds, printed under the name; false when no round ended as it should.
bool report(const char* name, int rounds, const std::function<std::optional<double>()>& round) {
  std::vector<double> seconds;
  for (int i = 0; i < rounds; ++i) {
    if (auto s = round()) {
      seconds.push_back(*s);
    } else {
      std::printf("# %s round %d: the link was not reported lost\n", name, i);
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
  const auto tab = [](const std::string& keepalive_lines, Notice notice) {
    return [=] { return lost_after_stop(keepalive_lines, notice); };
  };
  bool ok = report("ssh.dead_link.lost_after_activation_s", rounds, tab(five_by_two, Notice::Activation));
  ok &= report("ssh.dead_link.lost_by_keepalives_s", rounds, tab(five_by_two, Notice::Keepalives));
  ok &= report("ssh.dead_link.defaults.lost_after_activation_s", rounds, tab("", Notice::Activation));
  // Two minutes a round: one is enough.
  ok &= report("ssh.dead_link.defaults.lost_by_keepalives_s", 1, tab("", Notice::Keepalives));
  ok &= report("dead_link.forward.activation_s", rounds, forward_down_after_activation);
  return ok ? 0 : 1;
}
