// Input benchmark: the shortcut matcher every key of a terminal goes through (a key bound to
// nothing, a bound one, one bound to a command that asks whether it applies), the parse of a
// settings line's key specifications, win32-input-mode records, and the pointer road of an App
// over fake shells with 4 panes and 50 tabs (a move that changes nothing, with its allocations
// and redraw requests; a wheel notch to a program in SGR mode; finding the pane under the
// pointer), and docking: one move of a tab drag whose drop does not change, and entering and
// leaving the pinned-only view with 500 sessions in 8 docks, a key bar tap to its bytes; and one
// word move of the selection keys across a wrapped line of 1 MiB without spaces. Prints "name
// value" lines.
//   input_bench [--quick]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "app/app_core.h"
#include "app/dock/dock_surgery.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/input/keyboard_selection.h"
#include "app/input/shortcut_match.h"
#include "app/input/win32_input.h"
#include "app/model/window_state.h"
#include "app/pages/press_target.h"
#include "app/pages/touch_key_bar.h"
#include "terminal/terminal.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// GCC 12 pairs these replacements with the library's inlined allocations and reports a
// mismatch that is not there: both ends are malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace vexa::app;
namespace base = vexa::base;
namespace render = vexa::render;

class Available final : public CommandAvailability {
 public:
  bool command_available(CommandId) const override { return true; }
};

template <typename F>
double nanoseconds_per_call(long calls, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < calls; ++i) f();
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / static_cast<double>(calls);
}

KeyEvent character(const char* text, KeyCode code) {
  KeyEvent event;
  event.key.value = LogicalKey::Character{text};
  event.key_without_modifiers = event.key;
  event.text = text;
  event.physical_key = code;
  return event;
}

volatile long sink;

// An App of that many tabs over fake shells, all but three in one dock and one in each of
// three more.
struct PointerRig {
  explicit PointerRig(int tabs, int docks = 4) {
    auto services = std::make_unique<FakePlatformServices>();
    serve_fake_shells(*services, shells);
    window->size = {1600, 1000};
    AppParts parts = fake_app_parts(time, window, std::move(services));
    parts.fonts = FontSizes{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    app.emplace(std::move(parts));
    app->window_state().client_width = window->size.width;
    app->window_state().client_height = window->size.height;
    app->open_initial_session(fake_shell_request());
    for (int i = 1; i < tabs; ++i) app->new_tab_command();
    WindowState& state = app->window_state();
    const SessionId stays = state.focused_leaf().sessions.front().id;
    DockPath target = state.focused_path;
    for (int d = 1; d < docks; ++d) {
      const SplitSide side = d == 1 ? SplitSide::Right : SplitSide::Bottom;
      const DockPath source = find_session_path(state.dock_root, stays)->first;
      const std::size_t last = leaf_at_path(state.dock_root, source)->sessions.size() - 1;
      if (auto moved = move_session_to_new_split(state.dock_root, source, last, target, side)) {
        target = *moved;
      }
    }
    state.focused_path = find_session_path(state.dock_root, stays)->first;
    app->relayout();
    app->handle_window_event(WindowEvent::Focused{true});
  }
  // The middle of the first column of the active tab's pane.
  PointPx in_pane() {
    const render::GridLayout& pane = app->window_state().active_session().pane_layout;
    return {pane.x + pane.pad_left + 2.0, pane.y + pane.pad_top + pane.cell_height * 1.5};
  }
  void mouse_to(PointPx at) {
    PointerEvent event;
    event.position = at;
    app->handle_window_event(event);
  }

  std::shared_ptr<base::FakeTimeSource> time = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window = std::make_shared<FakeWindowHandle>();
  std::vector<FakeShell> shells;
  std::optional<AppCore> app;
};

void pointer_figures(long calls) {
  PointerRig rig(50);
  const PointPx at = rig.in_pane();
  const PointPx beside{at.x + 1, at.y};  // the same cell
  rig.mouse_to(at);
  rig.app->handle_events({});
  const int redraws = rig.window->redraw_requests;
  const long before = allocations.load();
  long i = 0;
  const double move_ns = nanoseconds_per_call(calls, [&] { rig.mouse_to(++i % 2 ? beside : at); });
  std::printf("input.pointer_move.unchanged.ns %.1f\n", move_ns);
  std::printf("input.pointer_move.unchanged.allocs %.3f\n",
              double(allocations.load() - before) / double(calls));
  std::printf("input.pointer_move.unchanged.redraws %d\n", rig.window->redraw_requests - redraws);

  const std::string modes = "\x1b[?1000h\x1b[?1006h";
  rig.shells.at(0).write(modes);
  for (int frame = 0; frame < 3; ++frame) {
    rig.app->handle_events({AppEvent::RequestFrame{}});
    rig.time->advance(base::Duration::from_millis(20));
  }
  std::printf("input.wheel_report.ns %.1f\n", nanoseconds_per_call(calls / 10, [&] {
                sink = rig.app->on_scroll(WindowEvent::Wheel{WheelUnit::Steps, 0, 1});
              }));
  // What lies under a point in a pane, every layer above it asked first, over 200 tabs.
  PointerRig many(200);
  const PointPx over = many.in_pane();
  std::printf("input.hit_test.ns %.1f\n", nanoseconds_per_call(calls, [&] {
                sink = many.app->hit_test(static_cast<float>(over.x), static_cast<float>(over.y),
                                          false)
                           .is<PressTarget::TerminalCell>();
              }));
}

// A tap on the key bar's Esc key to the bytes sent, in the touch layout.
void key_bar_figures(long calls) {
  PointerRig rig(1, 1);
  rig.app->window_state().desktop_mode = false;
  rig.app->relayout();
  std::printf("input.key_bar_press.ns %.1f\n", nanoseconds_per_call(calls, [&] {
                rig.app->key_bar().press(render::KeyBarKind::Escape);
              }));
}

void docking_figures(long calls) {
  PointerRig rig(50);
  WindowState& state = rig.app->window_state();
  // The big dock's second tab, held over the body of another dock: the preview stays put.
  const auto big = find_session_path(state.dock_root, state.focused_leaf().sessions.front().id);
  rig.app->press_tab(big->first, 1, 10, 10);
  const render::PixelRect other = state.dock_layout.back().rect;
  const PointPx a{other.x + 5.0, other.y + other.height / 2.0};
  const PointPx b{other.x + 6.0, other.y + other.height / 2.0};
  rig.mouse_to({40, 40});
  rig.mouse_to(a);
  const long before = allocations.load();
  long i = 0;
  const double move_ns = nanoseconds_per_call(calls, [&] { rig.mouse_to(++i % 2 ? b : a); });
  std::printf("dock.tab_drag_move.ns %.1f\n", move_ns);
  std::printf("dock.tab_drag_move.allocs %.3f\n",
              double(allocations.load() - before) / double(calls));

  PointerRig many(500, 8);
  many.app->pin_only(many.app->window_state().active_session().id);
  many.app->show_all_sessions();
  const long rounds = std::max<long>(calls / 2'000, 5);
  const double round_ns = nanoseconds_per_call(rounds, [&] {
    many.app->show_pinned_only();
    many.app->show_all_sessions();
  });
  std::printf("dock.pinned_view_500.us %.1f\n", round_ns / 1000.0);
}

}  // namespace

// The best of a few runs: one move reads each cell of the line once.
void selection_figure(int runs) {
  auto created = vexa::terminal::Terminal::create(base::ColCount(120), base::RowCount(40),
                                                  vexa::terminal::TerminalColors{});
  if (!created) return;
  vexa::terminal::Terminal& terminal = **created;
  if (!terminal.set_scrollback_limit(std::nullopt)) return;
  std::vector<std::uint8_t> line(std::size_t{1} << 20, 'x');
  line.push_back('\r');
  line.push_back('\n');
  terminal.feed(line);
  const auto scrollbar = terminal.scrollbar();
  if (!scrollbar) return;
  const SelectionGrid grid{120, 40, static_cast<std::uint32_t>(scrollbar->total),
                           static_cast<std::uint32_t>(scrollbar->offset)};
  const TerminalSelectionCells cells(terminal);
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const SelectionPoint end = move_grid_point(cells, {0, 0}, grid, SelectionDirection::Right, SelectionUnit::Word);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    sink = end.row;
    best = std::min(best, spent.count());
  }
  std::printf("selection.word_move_long_line.us %.0f\n", best);
}

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const long calls = quick ? 20'000 : 2'000'000;
  const ShortcutBindings bindings = new_shortcut_bindings(KeyboardStyle::Standard, true);
  const Available available;

  const KeyEvent plain = character("a", KeyCode::KeyA);
  const KeyEvent tab_new = character("T", KeyCode::KeyT);
  KeyEvent paste = character("V", KeyCode::KeyV);
  const std::uint32_t ctrl_shift = modifier::ctrl | modifier::shift;
  std::printf("input.match_global.unbound.ns %.1f\n", nanoseconds_per_call(calls, [&] {
                sink = match_shortcut_global(bindings, plain, 0, available).has_value();
              }));
  std::printf("input.match_global.tab_new.ns %.1f\n", nanoseconds_per_call(calls, [&] {
                sink = match_shortcut_global(bindings, tab_new, ctrl_shift, available).has_value();
              }));
  std::printf("input.match_global.paste.ns %.1f\n", nanoseconds_per_call(calls, [&] {
                sink = match_shortcut_global(bindings, paste, ctrl_shift, available).has_value();
              }));
  std::printf("input.parse_key_spec.ns %.1f\n", nanoseconds_per_call(calls, [&] {
                sink = parse_key_spec("ctrl+shift?+alt+char:u+2b").has_value();
              }));
  Win32KeyboardState keyboard;
  std::printf("input.win32_record.ns %.1f\n", nanoseconds_per_call(calls, [&] {
                sink = static_cast<long>(keyboard.encode(plain)->size());
              }));
  pointer_figures(quick ? 2'000 : 200'000);
  docking_figures(quick ? 2'000 : 200'000);
  key_bar_figures(quick ? 2'000 : 200'000);
  selection_figure(quick ? 2 : 10);
  return 0;
}
