/*
 * Builds an App over fake shells and drives it the way a window would. The constructor wires
 * platform, clipboard and, on request, a recording renderer, then opens one session and focuses
 * the window. Input helpers turn their arguments into window events and hand them over at once,
 * while output goes into a shell and is followed by frame requests on the fake clock. Events the
 * App posts to itself wait until deliver_events drains them.
 */
#include "app/testing/shell_app.h"

#include <utility>

#include "app/app_parts.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_browser.h"
#include "app/fakes/fake_clipboard.h"
#include "app/fakes/fake_platform_services.h"
#include "render/renderer.h"
#include "render/testing/recording_backend.h"

namespace vexa::app::testing {

ShellApp::ShellApp(bool draws, std::shared_ptr<BrowserPlatform> browser) {
  auto platform = std::make_unique<BrowserPlatformServices>();
  platform->browser = std::move(browser);
  platform_ = platform.get();
  serve_fake_shells(*platform, shells_);
  platform->clipboard = [this] {
    return std::make_unique<FakeClipboard>(copied_, clipboard_text_, primary_copied_,
                                           primary_text_);
  };
  // 680 by 464 pixels: 640 by 384 for 80 x 24 cells of 8 x 16, and 40 by 80 for what surrounds the
  // grid.
  window_->size = {80 * 8 + 40, 24 * 16 + 80};
  FontSizes fonts{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
  AppParts parts = fake_app_parts(time_, window_, std::move(platform));
  parts.fonts = fonts;
  if (draws) {
    // 12 points at the recording backend's 4/3 pixels a point.
    parts.fonts.terminal_px = 16.0f;
    parts.palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    auto backend = std::make_unique<render::testing::RecordingBackend>();
    // Kept before the move, for tests to read what was drawn; without a renderer it stays null.
    backend_ = backend.get();
    parts.renderer = std::make_unique<render::Renderer>(std::move(backend), window_->size.width,
                                                        window_->size.height, 1.0,
                                                        base::clock_new(time_), parts.palette);
  }
  app_.emplace(std::move(parts));
  app_->window_state().client_width = window_->size.width;
  app_->window_state().client_height = window_->size.height;
  app_->open_initial_session(fake_shell_request());
  app_->handle_window_event(WindowEvent::Focused{true});
}

// app_ is declared last and so is destroyed first, while the shells and clipboard lists it was
// given still stand.
ShellApp::~ShellApp() = default;

// Frames are asked for on both sides of a 20 ms step, so the text meets two different times of the
// fake clock. An index without a shell throws from at().
void ShellApp::output(std::size_t i, std::string_view text) {
  shells_.at(i).write(text);
  app_->handle_events({AppEvent::RequestFrame{}});
  time_->advance(base::Duration::from_millis(20));
  app_->handle_events({AppEvent::RequestFrame{}});
}

void ShellApp::modifiers(std::uint32_t mask) { app_->handle_window_event(WindowEvent::ModifiersChanged{mask}); }

// The mask travels as its own event and must come before the key. It ends at 0, so a mask set
// earlier through modifiers() does not survive a chord.
void ShellApp::chord(std::uint32_t mask, const KeyEvent& key) {
  modifiers(mask);
  app_->handle_window_event(key);
  modifiers(0);
}

void ShellApp::press(const KeyEvent& key) { app_->handle_window_event(key); }

void ShellApp::deliver_events() { app_->handle_events(drain_app_events(app_->sender())); }

Session& ShellApp::active() { return app_->window_state().active_session_mut(); }

std::size_t ShellApp::tab_count() { return app_->window_state().focused_leaf().sessions.size(); }

// The marker tells a missing selection from one whose text is empty.
std::string ShellApp::selection_text() { return active().terminal->selection_text().value_or("<none>"); }

void ShellApp::mouse(PointerKind kind, bool up, double x, double y) {
  PointerEvent event;
  event.position = PointPx{x, y};
  event.kind = kind;
  event.released = up;
  app_->handle_window_event(event);
}

void ShellApp::finger(PointerKind kind, bool up, PointPx at, std::uint64_t id) {
  PointerEvent event;
  event.position = at;
  // The id tells one contact from another: a finger's press, moves and release must carry the same
  // one.
  event.source = {PointerDevice::Touch, id};
  event.kind = kind;
  event.released = up;
  app_->handle_window_event(event);
}

// The half cell leads to the middle: with 8 x 16 cells, row 2, column 5 lies 44 pixels right of
// and 40 below the padded corner.
PointPx ShellApp::cell(std::uint16_t row, std::uint16_t column) {
  const render::GridLayout& pane = active().pane_layout;
  return {pane.x + pane.pad_left + (column + 0.5) * pane.cell_width,
          pane.y + pane.pad_top + (row + 0.5) * pane.cell_height};
}

}  // namespace vexa::app::testing
