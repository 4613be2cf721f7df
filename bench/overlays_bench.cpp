// Overlays benchmark: a find-bar query over 100,000 scrollback lines of an App over a fake
// shell, from the keystroke that completes the query to the drawn frame with the match
// highlighted (the recording renderer), a frame with four alert toasts counting down, and one
// filter keystroke in the session list over 200 sessions.
// Prints "name value" lines.
//   overlays_bench [--quick]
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
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/window_state.h"
#include "app/pages/alert_toasts.h"
#include "app/pages/focus_list.h"
#include "app/pages/touch_key_bar.h"
#include "app/terminal_view/find_bar.h"
#include "base/fake_time_source.h"
#include "render/testing/recording_backend.h"

namespace {

using namespace vexa::app;
namespace base = vexa::base;
namespace render = vexa::render;

// Makes the press of a character key with no modifier held: the key with and without modifiers is
// the same, and so are the two texts.
KeyEvent character(const std::string& text) {
  KeyEvent event;
  event.key.value = LogicalKey::Character{text};
  event.key_without_modifiers = event.key;
  event.text = text;
  event.text_with_all_modifiers = text;
  return event;
}

// An App on fake time, with its first shell's output already in the scrollback and one frame
// drawn. The member initialisers run before the constructor body, so time and window exist when
// the parts are built. app is declared last and so is destroyed first, before the shells, window
// and time it was built over.
struct FindRig {
  explicit FindRig(int lines) {
    auto services = std::make_unique<FakePlatformServices>();
    serve_fake_shells(*services, shells);
    window->size = {1280, 800};
    AppParts parts = fake_app_parts(time, window, std::move(services));
    parts.fonts = FontSizes{16.0f, 16.0f, {10, 20, 16, 4}, {10, 20, 16, 4}};
    parts.palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    parts.renderer = std::make_unique<render::Renderer>(
        std::make_unique<render::testing::RecordingBackend>(), window->size.width,
        window->size.height, 1.0, base::clock_new(time), parts.palette);
    Settings settings = Settings::defaults(true);
    // Room for every written line and 100 more, so that the line to be found isn't pushed out:
    // 100,000 lines give a limit of 100,100.
    settings.scrollback = ScrollbackLimit{static_cast<std::uint32_t>(lines + 100)};
    parts.settings = settings;
    app.emplace(std::move(parts));
    // The window state gets its client size by hand, equal to the size the renderer was made with,
    // before the first session opens.
    app->window_state().client_width = window->size.width;
    app->window_state().client_height = window->size.height;
    app->open_initial_session(fake_shell_request());
    std::string text;
    for (int i = 0; i < lines; ++i) {
      text += "line " + std::to_string(i) + (i == lines / 2 ? " needle" : "") + "\r\n";
    }
    // shells is empty until the initial session is opened, so this write has to come after it.
    shells[0].write(text);
    // pending() in the condition does the pumping. 100,000 lines are 1,188,897 bytes, more than
    // the 1,048,576 passed to one call. The cap of 2,000 rounds ends the loop even if output stays
    // pending.
    for (int i = 0; i < 2000 && pending(); ++i) {
      time->advance(base::Duration::from_millis(20));
      app->handle_events({AppEvent::RequestFrame{}});
    }
    app->render();
  }
  // Not a plain query: each call takes in more shell output, then tells whether some is still
  // waiting.
  bool pending() { return app->pump_terminal_output(1u << 20, std::nullopt).pending; }

  std::shared_ptr<base::FakeTimeSource> time = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window = std::make_shared<FakeWindowHandle>();
  std::vector<FakeShell> shells;
  std::optional<AppCore> app;
};

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int lines = quick ? 10'000 : 100'000;
  FindRig rig(lines);
  rig.app->find_bar().open();
  // Types "needl" untimed, and the render after it draws that state, so the timed span covers just
  // the last "e" and its frame.
  for (const char* c : {"n", "e", "e", "d", "l"}) rig.app->dispatch_key(character(c));
  rig.app->render();
  const auto start = std::chrono::steady_clock::now();
  rig.app->dispatch_key(character("e"));
  rig.app->render();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  const auto status = rig.app->window_state().active_session().terminal->search_status();
  // No status at all fails like a wrong count and is reported as 0 matches. The check comes before
  // the figure is printed, so a failed search leaves no figure.
  if (!status || status->total != 1) {
    std::fprintf(stderr, "overlays_bench: the query found %llu matches\n",
                 static_cast<unsigned long long>(status ? status->total : 0));
    return 1;
  }
  std::printf("overlays.find_%dk_lines.ms %.3f\n", lines / 1000, spent.count());

  // Four background tabs ring: four toasts, whose meters run down frame by frame.
  FindRig toasts(10);
  AppCore& app = *toasts.app;
  LaunchRequest tab = fake_shell_request();
  // The empty path names the root dock, so the new tabs join the first session there. The session
  // list part below uses this request again.
  tab.dock_target = DockPath{};
  while (app.window_state().focused_leaf().sessions.size() < 5) app.open_launch(tab);
  // Session 0 takes the focus, which leaves sessions 1 to 4, the ones that ring, in the
  // background.
  app.focus_session({}, 0);
  app.handle_window_event(WindowEvent::Focused{true});
  for (std::size_t i = 1; i < 5; ++i) toasts.shells[i].write("\a");
  // The bells are only written to the fake shells so far. Time moves on and a frame is asked for
  // so that the App takes them in before the toasts are counted.
  toasts.time->advance(base::Duration::from_millis(20));
  app.handle_events({AppEvent::RequestFrame{}});
  app.render();
  if (app.alert_toasts().live_count() != 4) {
    std::fprintf(stderr, "overlays_bench: %zu toasts\n", app.alert_toasts().live_count());
    return 1;
  }
  const int frames = quick ? 50 : 300;
  const auto toast_start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    toasts.time->advance(base::Duration::from_millis(16));
    // The tick gets the fake clock's time, 16 ms later each frame, so 300 frames count down 4.8 s
    // however fast they run. The tick is part of the timed cost.
    app.tick(base::clock_now(app.clock()));
    app.render();
  }
  const std::chrono::duration<double, std::micro> toast_spent =
      std::chrono::steady_clock::now() - toast_start;
  std::printf("overlays.toasts_frame.us %.3f\n", toast_spent.count() / frames);

  // 200 sessions in the session list: one keystroke of the filter to the drawn frame.
  FindRig many(10);
  AppCore& list = *many.app;
  while (list.window_state().focused_leaf().sessions.size() < 200) list.open_launch(tab);
  list.render();
  list.focus_list().open(FocusListMode::Sessions);
  list.render();
  const int keys = quick ? 20 : 200;
  // Sums only the keystroke and its frame. The ListClose and the frame after it, which come
  // between two keystrokes, stay outside the time.
  std::chrono::duration<double, std::micro> filter_spent{};
  for (int i = 0; i < keys; ++i) {
    const auto key_start = std::chrono::steady_clock::now();
    list.on_text_input({TextInput::Commit{"1"}});
    list.render();
    filter_spent += std::chrono::steady_clock::now() - key_start;
    list.focus_list().list_command(CommandId::ListClose, false);
    list.render();
  }
  // ListClose was sent after every keystroke. Had one of them closed the list, the later
  // keystrokes would not have been filtering, so the run fails without printing the figure.
  if (!list.focus_list().is_open()) {
    std::fprintf(stderr, "overlays_bench: the list closed\n");
    return 1;
  }
  std::printf("overlays.focus_filter_200.us %.3f\n", filter_spent.count() / keys);

  // The touch key bar in a narrow window, panned back and forth within one whole pixel and
  // drawn: only the keys' offset moves, nothing is laid out again.
  FindRig phone(10);
  AppCore& bar = *phone.app;
  bar.window_state().desktop_mode = false;
  bar.handle_window_event(WindowEvent::Resized{320, 800});
  bar.render();
  // Moves away from the start of the row first, so that the small pans below have room in both
  // directions.
  bar.key_bar().scroll_by(40.0f);
  bar.render();
  const auto laid_out = bar.key_bar().layout();
  const int steps = quick ? 2'000 : 200'000;
  float step = 0.25f;
  const auto pan_start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    // The sign flips before use, so the pans go -0.25, +0.25, -0.25 and so on. 0.25 is exact in
    // binary and the number of steps is even, so they add up to zero without drift.
    step = -step;
    bar.key_bar().scroll_by(step);
    bar.draw_key_bar();
  }
  const std::chrono::duration<double, std::micro> pan_spent = std::chrono::steady_clock::now() - pan_start;
  // The layout must still equal the one taken before the loop, or the figure would include layout
  // work.
  if (bar.key_bar().layout() != laid_out) {
    std::fprintf(stderr, "overlays_bench: a sub-pixel pan laid the bar out again\n");
    return 1;
  }
  std::printf("keybar.pan_step.us %.4f\n", pan_spent.count() / steps);
  return 0;
}
