#include "main/window_loop.h"

#include "host/glib_ptr.h"
#include "host/local_time.h"
#include "host/loop_waker.h"
#include "host/message_loop.h"
#include "host/platform_state.h"
#include "main/app_icon.h"
#include "main/driver.h"

#include <glib-unix.h>

#include <csignal>

namespace vexa::main {

namespace {

// A request from the desktop or the terminal to end (SIGTERM, SIGHUP, SIGINT): the session is
// ending, and the App is asked to quit so the shut-down runs in order.
struct EndRequest {
  host::HostWindow* window;
  app::AppEventSender* sender;
};

gboolean on_end_signal(gpointer data) {
  auto* request = static_cast<EndRequest*>(data);
  request->window->set_session_ending();
  app::push_app_event(*request->sender, app::AppEvent::Quit{app::QuitReason::SessionEnding});
  return G_SOURCE_CONTINUE;
}

}  // namespace

void run_window_loop(std::shared_ptr<host::HostWindow> window, Driver::StartApp start,
                     std::optional<std::filesystem::path> browser_data, bool phone,
                     host::AppInstance* instance, std::vector<std::string> files) {
  const base::Clock clock = base::clock_new(std::make_shared<host::HostTimeSource>());
  auto waker = std::make_shared<host::LoopWaker>();
  app::AppEventSender sender(waker);
  {
    Driver driver(
        clock, sender,
        [window, browser_data, sender, phone](std::shared_ptr<app::WindowHandle>,
                                              const asio::any_io_executor& runtime) {
          return std::make_unique<host::PlatformState>(window, runtime, sender, browser_data,
                                                       [] { return draw_app_icon(kDesktopIconSize); }, phone);
        },
        std::move(start));
    if (!files.empty()) driver.open_files(std::move(files));
    if (instance != nullptr) {
      instance->on_files([&driver, window](std::vector<std::string> handed) {
        driver.open_files(std::move(handed));
        gtk_window_present(window->gtk_window());
      });
    }
    EndRequest request{window.get(), &sender};
    std::vector<host::SourceId> signals;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
      signals.emplace_back(g_unix_signal_add(signal, on_end_signal, &request));
    }
    host::message_loop(window, *waker, driver, clock);
    if (instance != nullptr) instance->on_files({});
    // The driver goes here: the App with its sessions first, then the runtime.
  }
}

}  // namespace vexa::main
