// App: the application as start-up, the window loop and the host see it, owned and used by the
// UI thread only. Other threads reach it by posting AppEvents; the driver hands it window
// events, drained event batches and ticks. What lies behind these entry points (every feature,
// the frame pacing, the sessions in the dock tree) is the AppCore of app_core.h, which only the
// App's own files include.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/model/app_event.h"
#include "app/model/launcher.h"
#include "app/model/window_event_handler.h"
#include "app/model/window_state.h"
#include "base/clock.h"

namespace vexa::transport {
class SshServices;
}  // namespace vexa::transport

namespace vexa::app {

class AppCore;
struct AppParts;
class Page;
class PlatformServices;
struct MenuState;

class App final {
 public:
  // The shortest time between two frame steps.
  static constexpr base::Duration kFrameInterval = base::Duration::from_millis(16);
  // Output batches fed into each session per frame, while the window is seen and while not.
  static constexpr std::uint64_t kVisibleBatchBudget = 256;
  static constexpr std::uint64_t kHiddenBatchBudget = 32'768;
  // While the window is seen, the tabs other than the focused one share this much of a frame's
  // time, so the focused tab's echo is not drawn behind another tab's flood.
  static constexpr base::Duration kBackgroundShare = base::Duration::from_millis(4);
  // Between frames the focused tab's output is fed as it comes and drawn once it has paused this
  // long, though not sooner than kOutputFrameGap after the frame or such draw before.
  static constexpr base::Duration kOutputPause = base::Duration::from_millis(1);
  static constexpr base::Duration kOutputFrameGap = base::Duration::from_millis(8);
  // How long quitting waits for the SSH session and forward threads to end.
  static constexpr std::chrono::seconds kShutdownWait{5};

  // Must be made on the UI thread: that is the thread every later call is checked against.
  // The SSH hub is shared with every SSH session and forward; none in tests without SSH.
  explicit App(AppParts parts, std::shared_ptr<transport::SshServices> ssh_services = nullptr);
  // A core that start-up has already set up.
  explicit App(std::unique_ptr<AppCore> core);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // The sessions (and their shells) go before the renderer and the platform.
  ~App();

  // Handles a drained batch in order. True when the batch held AppEvent::Quit: the loop ends
  // once the whole batch has been handled. Requests one redraw when a redraw mark is set.
  bool handle_events(std::vector<AppEvent> events);
  // One event of the window; true ends the loop.
  bool handle_window_event(WindowEvent event);
  // The window became active again; true when a redraw was requested.
  bool on_activated();
  // Serves every timer that is due at now and answers the next deadline, if any.
  std::optional<base::Instant> tick(base::Instant now);
  // Every pane and strip redraws at the next frame.
  void invalidate_all();

  // The start-up's first session, in a new leaf that becomes the whole dock tree.
  void open_initial_session(const LaunchRequest& request);
  // Opens a session for the request in the dock it names (the focused one by default); false
  // when the request names no place.
  bool open_launch(const LaunchRequest& request);
  // Opens what the request names: a page applet's page, or a session in the dock it names.
  bool launch(LaunchRequest request);
  // Shows a window-wide page over every tab; false when it was not shown.
  bool push_page(std::unique_ptr<Page> page);
  // Closes the tab at (path, index), ending its program; false when nothing was removed.
  bool close_tab(const DockPath& path, std::size_t index);

  // A key event of the window, as the key road takes it.
  void dispatch_key(const KeyEvent& event);
  // The right-button press: closes an open menu, else opens the context menu of what lies
  // under the point. True when the press was taken.
  bool open_context_menu(double x, double y);
  // The open menu, if any (pages/menu_model.h), and its closing; false when none was open.
  const std::optional<MenuState>& menu() const;
  bool close_dialog();

  // Files handed over by another program, and drops on the window.
  void open_handed_files(const std::vector<std::string>& paths);
  DropAnswer on_drag_over(std::span<const DropFormat> formats, std::optional<PointPx> position);
  // Remote items dragged out of the window: the request the window starts (handed over once),
  // and whether it started it and under which number.
  std::unique_ptr<DragRequest> take_drag_request();
  void drag_finished(bool accepted, std::uint64_t drag_number);

  // The dock tree, the focused path and the window's size.
  WindowState& window_state();
  const WindowState& window_state() const;
  const base::Clock& clock() const;
  PlatformServices& platform();
  // None without SSH.
  const std::shared_ptr<transport::SshServices>& ssh_services() const;

 private:
  std::unique_ptr<AppCore> core_;
};

}  // namespace vexa::app
