// AppContext: what every feature of the App shares, and the few calls a feature makes back.
// A feature class takes this in place of the whole App, so it sees the window, the clock and
// the settings but not the other features' state. The App implements it; every call is made on
// the UI thread.
#pragma once

#include <cstddef>
#include <memory>

#include "app/model/app_event_sender.h"
#include "app/model/dock_path.h"
#include "app/model/redraw.h"

// The context's types are named, not included: a feature's header reads only this, and its
// own files include what they call.
namespace vexa::base {
class Clock;
}  // namespace vexa::base

namespace vexa::render {
class Renderer;
struct UiPalette;
}  // namespace vexa::render

namespace vexa::app {

class PlatformServices;
struct Session;
struct Settings;
class WindowHandle;
class WindowState;

}  // namespace vexa::app

namespace vexa::app {

class Page;

class AppContext {
 public:
  virtual ~AppContext() = default;

  virtual const base::Clock& clock() const = 0;
  virtual WindowState& window_state() = 0;
  virtual const WindowState& window_state() const = 0;
  virtual WindowHandle& window() = 0;
  virtual PlatformServices& platform() = 0;
  // None in tests that need no drawing.
  virtual render::Renderer* renderer() = 0;
  virtual const render::UiPalette& palette() const = 0;
  virtual const Settings& settings() const = 0;
  // Posts events to the UI thread's queue; copies may go to other threads.
  virtual const AppEventSender& sender() const = 0;

  // What the next frame redraws, and whether it is requested now (redraw.h).
  virtual void redraw(Redraw what) = 0;
  virtual Session& active_session() = 0;
  // Makes the tab at `index` of the leaf at `path` the focused one; false when nothing changed.
  virtual bool focus_session(const DockPath& path, std::size_t index) = 0;
  // Shows a window-wide page over every tab; false when it was not shown.
  virtual bool push_page(std::unique_ptr<Page> page) = 0;

 protected:
  AppContext() = default;
  AppContext(const AppContext&) = default;
  AppContext& operator=(const AppContext&) = default;
};

}  // namespace vexa::app
