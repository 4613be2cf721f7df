#include "main/driver.h"

#include "base/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <variant>

namespace vexa::main {

Driver::Driver(base::Clock clock, app::AppEventSender sender, PlatformFactory platform,
               StartApp start)
    : clock_(std::move(clock)),
      sender_(std::move(sender)),
      make_platform_(std::move(platform)),
      start_(std::move(start)) {}

Driver::~Driver() {
  // The App first, while the runtime still runs the tasks its sessions' ends wake: a local
  // shell's control task hangs the shell up and stops its reader and writer, which the App's
  // wait for the runtime threads then sees end. Destroyed first, the runtime would take those
  // tasks with it unrun, and the wait would run out its limit.
  app_.reset();
  runtime_.reset();
}

bool Driver::resumed(std::shared_ptr<app::WindowHandle> window) {
  if (app_) return false;
  if (!runtime_) {
    auto runtime = AsyncRuntime::create();
    if (!runtime) {
      std::fprintf(stderr, "vexa: the asynchronous runtime could not be built: %s\n",
                   runtime.error().c_str());
      std::fflush(stderr);
      std::exit(101);
    }
    runtime_ = std::move(*runtime);
  }
  std::unique_ptr<app::PlatformServices> platform = make_platform_(window, runtime_->executor());
  const bool desktop = platform->startup_flags().desktop;
  auto started = start_(
      app::StartupArguments{clock_, window, std::move(platform), sender_});
  // A failed start-up ends the loop (on the desktop) without a word; the runtime stays for a
  // later attempt.
  if (!started) return desktop;
  app_ = std::move(*started);
  window_ = window;
  if (!waiting_files_.empty()) app_->open_handed_files(std::exchange(waiting_files_, {}));
  if (app_->platform().startup_flags().own_frame && !window->is_maximized()) {
    hold_until_ = base::clock_now(clock_) + kStartupHold;
  }
  window->request_redraw();
  return false;
}

bool Driver::woken() {
  std::vector<app::AppEvent> events = app::drain_app_events(sender_);
  if (!app_) {
    return std::any_of(events.begin(), events.end(), [](const app::AppEvent& e) {
      return std::holds_alternative<app::AppEvent::Quit>(e.value);
    });
  }
  if (events.empty()) return false;
  return app_->handle_events(std::move(events));
}

void Driver::open_files(std::vector<std::string> paths) {
  if (!app_) {
    waiting_files_.insert(waiting_files_.end(), paths.begin(), paths.end());
    return;
  }
  app_->open_handed_files(paths);
  window_->request_redraw();
}

void Driver::activated() {
  if (app_) app_->on_activated();
}

bool Driver::window_event(app::WindowEvent event) {
  if (!app_) return false;
  if (hold_until_ && std::holds_alternative<app::WindowEvent::Paint>(event.value)) return false;
  const bool resized = std::holds_alternative<app::WindowEvent::Resized>(event.value);
  const bool quit = app_->handle_window_event(std::move(event));
  if (hold_until_ && resized && window_->is_maximized()) release_hold();
  return quit;
}

void Driver::release_hold() {
  hold_until_.reset();
  app_->invalidate_all();
  window_->request_redraw();
}

app::DropAnswer Driver::drag_over(std::span<const app::DropFormat> formats,
                                  std::optional<app::PointPx> position) {
  if (!app_) return app::DropAnswer::Refuse;
  return app_->on_drag_over(formats, position);
}

std::unique_ptr<app::DragRequest> Driver::take_drag_request() {
  return app_ ? app_->take_drag_request() : nullptr;
}

void Driver::drag_finished(bool accepted, std::uint64_t drag_number) {
  if (app_) app_->drag_finished(accepted, drag_number);
}

std::optional<base::Instant> Driver::tick() {
  if (!app_) return std::nullopt;
  const base::Instant now = base::clock_now(clock_);
  // The maximised state may come after the resize that went with it.
  if (hold_until_ && (*hold_until_ <= now || window_->is_maximized())) release_hold();
  std::optional<base::Instant> deadline = app_->tick(now);
  if (hold_until_ && (!deadline || *hold_until_ < *deadline)) deadline = hold_until_;
  return deadline;
}

}  // namespace vexa::main
