// Driver: the WindowEventHandler through which the window host drives the application. It
// starts with neither the asynchronous runtime nor the App; its first resume builds both, and
// until then (or for good when start-up fails) every operation has an answer that needs no App.
// UI thread only.
#pragma once

#include "app/app.h"
#include "app/model/app_event.h"
#include "app/model/window_event_handler.h"
#include "app/start_app.h"
#include "base/clock.h"
#include "main/async_runtime.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexa::main {

class Driver final : public app::WindowEventHandler {
 public:
  // Makes the platform services for the window, once per start-up attempt, with the runtime
  // its shells run on.
  using PlatformFactory = std::function<std::unique_ptr<app::PlatformServices>(
      std::shared_ptr<app::WindowHandle>, const asio::any_io_executor&)>;
  using StartApp = std::function<std::expected<std::unique_ptr<app::App>, std::string>(
      app::StartupArguments)>;

  Driver(base::Clock clock, app::AppEventSender sender, PlatformFactory platform,
         StartApp start = app::start_app);
  // The App with its sessions goes first, then the runtime stops.
  ~Driver() override;

  bool has_app() const { return app_ != nullptr; }

  // Files handed over by another program: the App opens its hand-off page for them, once it
  // exists when start-up has not built it yet.
  void open_files(std::vector<std::string> paths);

  bool resumed(std::shared_ptr<app::WindowHandle> window) override;
  void suspended() override {}
  void activated() override;
  void deactivated() override {}
  bool woken() override;
  bool window_event(app::WindowEvent event) override;
  app::DropAnswer drag_over(std::span<const app::DropFormat> formats,
                            std::optional<app::PointPx> position) override;
  std::unique_ptr<app::DragRequest> take_drag_request() override;
  void drag_finished(bool accepted, std::uint64_t drag_number) override;
  std::optional<base::Instant> tick() override;

  // How long the first frame waits for the window manager to maximise the window.
  static constexpr base::Duration kStartupHold = base::Duration::from_millis(500);

 private:
  // The App draws its own frame for a maximised window: a frame drawn before the window
  // manager maximised it would flash at the wrong size. Ends on a maximised resize, or at the
  // bound, so a window manager that ignores maximise never leaves the window blank.
  void release_hold();

  std::unique_ptr<AsyncRuntime> runtime_;
  std::unique_ptr<app::App> app_;
  base::Clock clock_;
  app::AppEventSender sender_;
  PlatformFactory make_platform_;
  StartApp start_;
  std::shared_ptr<app::WindowHandle> window_;
  std::optional<base::Instant> hold_until_;
  std::vector<std::string> waiting_files_;
};

}  // namespace vexa::main
