// The window host on a real X server: key presses typed by xdotool in several layouts reach a
// driver as the expected key events, and a storm of wakes from worker threads is handled with
// no wake lost.
#include "app/model/event_queue.h"
#include "app/model/window_event_handler.h"
#include "base/clock.h"
#include "host/host_window.h"
#include "host/local_time.h"
#include "host/loop_waker.h"
#include "host/message_loop.h"
#include "host/testing/test_display.h"
#include "render/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vexa::host {
namespace {

using app::KeyCode;
using app::KeyEvent;
using app::KeyLocation;
using app::LogicalKey;
using app::NamedKey;
using testing::BackgroundChild;
using testing::program_path;
using testing::TestDisplay;

// What worker threads post in these tests: a producer and its sequence number, or the end.
struct TestEvent {
  int producer = -1;  // -1: the watchdog's stop
  int sequence = 0;
};

// What these drivers leave alone: the window's life, drags and the tick.
class QuietDriver : public app::WindowEventHandler {
 public:
  void suspended() override {}
  void activated() override {}
  void deactivated() override {}
  app::DropAnswer drag_over(std::span<const app::DropFormat>, std::optional<app::PointPx>) override {
    return app::DropAnswer::Refuse;
  }
  std::unique_ptr<app::DragRequest> take_drag_request() override { return nullptr; }
  void drag_finished(bool, uint64_t) override {}
  std::optional<base::Instant> tick() override { return std::nullopt; }
};

// A driver that logs what reaches it. It starts xdotool once the window has the focus and ends
// the loop when enough key presses arrived or the watchdog fires.
class LoggingDriver final : public QuietDriver {
 public:
  // command: the xdotool arguments to run once the window has the focus; presses: how many key
  // presses to wait for (0: none).
  LoggingDriver(TestDisplay& display, app::EventSender<TestEvent> sender, std::vector<std::string> command,
                size_t presses)
      : display_(display), sender_(std::move(sender)), keys_(std::move(command)), presses_(presses) {}

  bool resumed(std::shared_ptr<app::WindowHandle>) override { return false; }
  bool woken() override {
    ++woken_calls;
    for (const TestEvent& e : app::drain_app_events(sender_)) {
      if (e.producer < 0) return true;
      received.push_back(e);
    }
    return expected_events != 0 && received.size() >= expected_events;
  }
  bool window_event(app::WindowEvent event) override {
    if (auto* focus = std::get_if<app::WindowEvent::Focused>(&event.value); focus && focus->focused) {
      if (!typist_ && !keys_.empty()) {
        std::vector<std::string> argv{program_path("xdotool")};
        argv.insert(argv.end(), keys_.begin(), keys_.end());
        typist_ = std::make_unique<BackgroundChild>(argv, display_.environment());
      }
    }
    if (auto* modifiers = std::get_if<app::WindowEvent::ModifiersChanged>(&event.value)) {
      modifier_masks.push_back(modifiers->modifiers);
    }
    events.push_back(event);
    if (done && done(events)) return true;
    if (auto* key = std::get_if<KeyEvent>(&event.value)) {
      keys.push_back(*key);
      ++(key->released ? released_ : pressed_);
    }
    // Every key typed has been let go again.
    return presses_ != 0 && pressed_ >= presses_ && released_ >= pressed_;
  }

  std::vector<app::WindowEvent> events;
  // Ends the loop when it answers true for the events so far.
  std::function<bool(const std::vector<app::WindowEvent>&)> done;
  std::vector<KeyEvent> keys;
  std::vector<uint32_t> modifier_masks;
  std::vector<TestEvent> received;
  size_t expected_events = 0;
  int woken_calls = 0;

 private:
  TestDisplay& display_;
  app::EventSender<TestEvent> sender_;
  std::vector<std::string> keys_;
  size_t presses_;
  size_t pressed_ = 0;
  size_t released_ = 0;
  std::unique_ptr<BackgroundChild> typist_;
};

struct LoopRun {
  std::shared_ptr<LoopWaker> waker = std::make_shared<LoopWaker>();
  app::EventSender<TestEvent> sender{waker};
  std::shared_ptr<HostWindow> window;
};

// Runs the real loop with the driver until it quits or the watchdog stops it.
void run_loop(LoopRun& run, app::WindowEventHandler& driver, std::chrono::seconds limit) {
  auto window = HostWindow::create({std::nullopt, {}, 0, "vexa-test"});
  ASSERT_TRUE(window.has_value()) << window.error();
  run.window = *window;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, limit, [&] { return done; }))
      app::push_app_event(run.sender, TestEvent{});
  });
  const base::Clock clock = base::clock_new(std::make_shared<HostTimeSource>());
  message_loop(run.window, *run.waker, driver, clock);
  {
    const std::lock_guard lock(mutex);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
}

std::vector<KeyEvent> presses(const std::vector<KeyEvent>& keys) {
  std::vector<KeyEvent> out;
  for (const auto& k : keys) {
    if (!k.released) out.push_back(k);
  }
  return out;
}

KeyEvent typed(std::string text, std::string unmodified, KeyCode code,
               std::optional<std::string> all = std::nullopt) {
  KeyEvent k;
  k.text = text;
  k.text_with_all_modifiers = all ? *all : text;
  k.key.value = LogicalKey::Character{text};
  k.key_without_modifiers.value = LogicalKey::Character{std::move(unmodified)};
  k.physical_key = code;
  return k;
}

KeyEvent named(NamedKey key, KeyLocation location, KeyCode code,
               std::optional<std::string> text = std::nullopt) {
  KeyEvent k;
  k.text = text;
  k.text_with_all_modifiers = text;
  k.key.value = LogicalKey::Named{key};
  k.key_without_modifiers = k.key;
  k.location = location;
  k.physical_key = code;
  return k;
}

std::string describe(const KeyEvent& k) {
  std::string s = "key ";
  if (auto* c = std::get_if<LogicalKey::Character>(&k.key.value)) s += "char '" + c->text + "'";
  if (auto* n = std::get_if<LogicalKey::Named>(&k.key.value)) s += "named " + std::to_string(static_cast<int>(n->key));
  if (auto* d = std::get_if<LogicalKey::Dead>(&k.key.value)) s += "dead " + std::to_string(d->character);
  if (std::holds_alternative<LogicalKey::Unidentified>(k.key.value)) s += "unidentified";
  s += " text=" + (k.text ? "'" + *k.text + "'" : std::string("none"));
  s += " all=" + (k.text_with_all_modifiers ? "'" + *k.text_with_all_modifiers + "'" : std::string("none"));
  s += " loc=" + std::to_string(static_cast<int>(k.location)) + " code=" + std::to_string(static_cast<int>(k.physical_key));
  return s;
}

void expect_presses(const std::vector<KeyEvent>& got, const std::vector<KeyEvent>& want) {
  std::string all;
  for (const auto& k : got) all += describe(k) + "\n";
  ASSERT_EQ(got.size(), want.size()) << all;
  if (::testing::Test::HasFailure()) return;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << all << "press " << i << ": got " << describe(got[i]) << "\n want " << describe(want[i]);
  }
}

TEST(KeyDisplayTest, UsLayout) {
  TestDisplay display("us");
  LoopRun run;
  const std::vector<std::string> keys{"a", "shift+a", "ctrl+c", "ctrl+shift+c", "Return", "KP_Enter",
                                      "Escape", "F5", "KP_Left"};
  std::vector<std::string> command{"key", "--delay", "60"};
  command.insert(command.end(), keys.begin(), keys.end());
  LoggingDriver driver(display, run.sender, command, 13);
  run_loop(run, driver, std::chrono::seconds(20));
  expect_presses(presses(driver.keys),
                 {typed("a", "a", KeyCode::KeyA),
                  named(NamedKey::Shift, KeyLocation::Left, KeyCode::ShiftLeft),
                  typed("A", "a", KeyCode::KeyA),
                  named(NamedKey::Control, KeyLocation::Left, KeyCode::ControlLeft),
                  typed("c", "c", KeyCode::KeyC, "\x03"),
                  named(NamedKey::Control, KeyLocation::Left, KeyCode::ControlLeft),
                  named(NamedKey::Shift, KeyLocation::Left, KeyCode::ShiftLeft),
                  typed("C", "c", KeyCode::KeyC, "\x03"),
                  named(NamedKey::Enter, KeyLocation::Standard, KeyCode::Enter, "\r"),
                  named(NamedKey::Enter, KeyLocation::Numpad, KeyCode::NumpadEnter, "\r"),
                  named(NamedKey::Escape, KeyLocation::Standard, KeyCode::Escape, "\x1b"),
                  named(NamedKey::F5, KeyLocation::Standard, KeyCode::F5),
                  named(NamedKey::ArrowLeft, KeyLocation::Numpad, KeyCode::Numpad4)});
  // A release carries the key but no text, and the modifier mask follows Shift, Ctrl and Alt.
  const auto release = std::find_if(driver.keys.begin(), driver.keys.end(), [](const KeyEvent& k) { return k.released; });
  ASSERT_NE(release, driver.keys.end());
  EXPECT_EQ(*release, (KeyEvent{std::nullopt, std::nullopt, {LogicalKey::Character{"a"}},
                                {LogicalKey::Character{"a"}}, true, false, KeyLocation::Standard, KeyCode::KeyA}));
  const std::vector<uint32_t> masks(driver.modifier_masks.begin(), driver.modifier_masks.begin() + 4);
  EXPECT_EQ(masks, (std::vector<uint32_t>{app::modifier::shift, 0, app::modifier::ctrl, 0}));
}

TEST(KeyDisplayTest, GermanLayoutWithAltGr) {
  TestDisplay display("de");
  LoopRun run;
  LoggingDriver driver(display, run.sender, {"key", "--delay", "60", "z", "y", "at", "adiaeresis"}, 5);
  run_loop(run, driver, std::chrono::seconds(20));
  // xdotool presses AltGr on the server's extra level-three key, which has no place on a real
  // keyboard: its physical key is unidentified.
  expect_presses(presses(driver.keys),
                 {typed("z", "z", KeyCode::KeyY), typed("y", "y", KeyCode::KeyZ),
                  named(NamedKey::AltGraph, KeyLocation::Right, KeyCode::Unidentified),
                  typed("@", "q", KeyCode::KeyQ), typed("\xC3\xA4", "\xC3\xA4", KeyCode::Quote)});
  // AltGr reports neither Ctrl nor Alt.
  for (uint32_t mask : driver.modifier_masks) {
    EXPECT_EQ(mask & (app::modifier::ctrl | app::modifier::alt), 0u) << mask;
  }
}

TEST(KeyDisplayTest, DeadKeyComposesWithTheNextKey) {
  TestDisplay display("us -variant intl");
  LoopRun run;
  LoggingDriver driver(display, run.sender, {"key", "--delay", "60", "dead_acute", "e"}, 2);
  run_loop(run, driver, std::chrono::seconds(20));
  KeyEvent dead;
  dead.key.value = LogicalKey::Dead{U'\u00B4'};
  dead.physical_key = KeyCode::Quote;
  expect_presses(presses(driver.keys), {dead, typed("\xC3\xA9", "e", KeyCode::KeyE)});
}

// The mouse: entering, moving (a move to the same place is no move), buttons with their
// releases, and wheel steps (away from the user and to the left are positive).
TEST(PointerDisplayTest, MouseMovesButtonsAndWheel) {
  TestDisplay display;
  // The pointer waits where the first move goes, so the window maps under it there whenever
  // the server reports the entry.
  display.run({program_path("xdotool"), "mousemove", "100", "120"});
  LoopRun run;
  LoggingDriver driver(display, run.sender,
                       {"mousemove", "100", "120", "sleep", "0.1", "mousemove", "100", "120",
                        "sleep", "0.1", "mousemove", "130", "140", "sleep", "0.1", "click", "1",
                        "click", "3", "click", "4", "click", "5", "click", "6", "click", "7",
                        "sleep", "0.1", "mousemove", "131", "140"},
                       0);
  driver.done = [](const std::vector<app::WindowEvent>& events) {
    const auto* last = std::get_if<app::PointerEvent>(&events.back().value);
    return last != nullptr && last->position == app::PointPx{131, 140};
  };
  run_loop(run, driver, std::chrono::seconds(20));
  std::vector<app::WindowEvent> seen;
  for (const auto& e : driver.events) {
    if (std::holds_alternative<app::PointerEvent>(e.value) ||
        std::holds_alternative<app::WindowEvent::Wheel>(e.value)) {
      seen.push_back(e);
    }
  }
  using app::PointerKind;
  auto mouse = [](PointerKind kind, double x, double y, bool released = false) {
    return app::WindowEvent(app::PointerEvent{app::PointPx{x, y}, {}, kind, released, true});
  };
  auto wheel = [](float dx, float dy) {
    return app::WindowEvent(app::WindowEvent::Wheel{app::WheelUnit::Steps, dx, dy});
  };
  // The window fills the screen from its top-left corner, so screen and client points agree.
  const std::vector<app::WindowEvent> expected = {
      mouse(PointerKind::Entered, 100, 120), mouse(PointerKind::Moved, 100, 120),
      mouse(PointerKind::Moved, 130, 140),
      mouse(PointerKind::LeftButton, 130, 140), mouse(PointerKind::LeftButton, 130, 140, true),
      mouse(PointerKind::RightButton, 130, 140), mouse(PointerKind::RightButton, 130, 140, true),
      wheel(0, 1), wheel(0, -1), wheel(1, 0), wheel(-1, 0),
      mouse(PointerKind::Moved, 131, 140)};
  EXPECT_EQ(seen, expected);
}

// Minimising the window reports it hidden, and bringing it back reports it shown again.
TEST(WindowDisplayTest, MinimisingReportsVisibility) {
  TestDisplay display;
  LoopRun run;
  LoggingDriver driver(display, run.sender,
                       // GTK's hidden leader window has the name too: only the shown one.
                       {"sleep", "0.3", "search", "--onlyvisible", "--name", "vexa-test", "windowminimize", "sleep",
                        "0.5", "windowactivate", "%@"},
                       0);
  const auto visibility = [](const std::vector<app::WindowEvent>& events) {
    std::vector<bool> seen;
    for (const auto& e : events) {
      if (const auto* v = std::get_if<app::WindowEvent::Visibility>(&e.value)) seen.push_back(v->visible);
    }
    return seen;
  };
  driver.done = [&](const std::vector<app::WindowEvent>& events) {
    return visibility(events) == std::vector<bool>{false, true};
  };
  run_loop(run, driver, std::chrono::seconds(20));
  EXPECT_EQ(visibility(driver.events), (std::vector<bool>{false, true}));
}

// The drawing surface the window makes: the software canvas with the FreeType rasteriser. A
// frame it renders and the window presents is what the screen shows, in place of the theme
// background.
class FrameDriver final : public QuietDriver {
 public:
  FrameDriver(TestDisplay& display, app::EventSender<TestEvent> sender)
      : display_(display), sender_(std::move(sender)) {}
  bool resumed(std::shared_ptr<app::WindowHandle> window) override {
    window_ = std::move(window);
    window_->request_redraw();
    return false;
  }
  bool woken() override {
    for (const TestEvent& e : app::drain_app_events(sender_)) {
      if (e.producer < 0) return true;
    }
    return false;
  }
  bool window_event(app::WindowEvent event) override {
    if (!std::holds_alternative<app::WindowEvent::Paint>(event.value) || presented_) return false;
    const app::PixelSize size = window_->inner_size();
    if (size.width == 0) {
      window_->request_redraw();
      return false;
    }
    auto backend = window_->create_surface({"Cascadia Mono", render::FontWeight::regular, size.width,
                                            size.height, 1.0, false});
    if (!backend) {
      error = backend.error();
      return true;
    }
    cell = (*backend)->cell_metrics(16.0f);
    (*backend)->resize(size.width, size.height, 1.0);
    (*backend)->acquire_frame();
    (*backend)->render(render::Scene(), render::ClearColor{0.2, 0.4, 0.6, 1.0});
    const auto pixels = (*backend)->frame_pixels();
    if (pixels) window_->present_frame(*pixels);
    window_->mark_frame_presented();
    presented_ = true;
    backend_ = std::move(*backend);
    return false;
  }
  // Once presented, looks at the screen until it shows the frame.
  std::optional<base::Instant> tick() override {
    if (!presented_) return std::nullopt;
    if (!shot_) {
      shot_ = std::make_unique<BackgroundChild>(
          std::vector<std::string>{program_path("convert"), "x:root", "-format", "%[pixel:p{200,200}]", "info:"},
          display_.environment());
    } else if (auto status = shot_->wait(std::chrono::milliseconds(0))) {
      colour = shot_->take_out();
      shot_.reset();
      if (colour == "srgb(51,102,153)") app::push_app_event(sender_, TestEvent{});
    }
    return base::clock_now(base::clock_new(std::make_shared<HostTimeSource>())) +
           base::Duration::from_millis(20);
  }

  std::string error;
  std::string colour;
  render::CellMetrics cell;

 private:
  TestDisplay& display_;
  app::EventSender<TestEvent> sender_;
  std::shared_ptr<app::WindowHandle> window_;
  std::unique_ptr<render::RenderBackend> backend_;
  std::unique_ptr<BackgroundChild> shot_;
  bool presented_ = false;
};

TEST(SurfaceDisplayTest, PresentedFrameReplacesTheBackground) {
  TestDisplay display;
  LoopRun run;
  FrameDriver driver(display, run.sender);
  run_loop(run, driver, std::chrono::seconds(20));
  EXPECT_EQ(driver.error, "");
  EXPECT_GT(driver.cell.width, 0u);
  EXPECT_GT(driver.cell.height, driver.cell.width);
  EXPECT_EQ(driver.colour, "srgb(51,102,153)");
}

// A wake that asks for a frame gets it in its own dispatch: a source that was ready at the same
// time, even of a higher priority, comes after the paint. A wake that ends the loop gets none.
class WakePaintDriver final : public QuietDriver {
 public:
  WakePaintDriver(app::EventSender<TestEvent> sender, bool quit_on_wake)
      : sender_(std::move(sender)), quit_on_wake_(quit_on_wake) {}
  bool resumed(std::shared_ptr<app::WindowHandle> window) override {
    window_ = std::move(window);
    app::push_app_event(sender_, TestEvent{0, 0});
    return false;
  }
  bool woken() override {
    for (const TestEvent& e : app::drain_app_events(sender_)) {
      if (e.producer < 0) return true;
    }
    if (std::exchange(asked_, true)) return false;
    window_->request_redraw();
    if (quit_on_wake_) return true;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<WakePaintDriver*>(data);
          self->order.push_back("other source");
          app::push_app_event(self->sender_, TestEvent{});
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    return false;
  }
  bool window_event(app::WindowEvent event) override {
    if (!asked_ || !std::holds_alternative<app::WindowEvent::Paint>(event.value)) return false;
    order.push_back("paint");
    return false;
  }

  std::vector<std::string> order;

 private:
  app::EventSender<TestEvent> sender_;
  std::shared_ptr<app::WindowHandle> window_;
  bool quit_on_wake_;
  bool asked_ = false;
};

TEST(WakeDisplayTest, AWakesFrameIsPaintedBeforeTheLoopPollsAgain) {
  TestDisplay display;
  LoopRun run;
  WakePaintDriver driver(run.sender, false);
  run_loop(run, driver, std::chrono::seconds(20));
  ASSERT_GE(driver.order.size(), 2u);
  EXPECT_EQ(driver.order[0], "paint");
  EXPECT_EQ(driver.order[1], "other source");
}

TEST(WakeDisplayTest, AWakeThatEndsTheLoopPaintsNothing) {
  TestDisplay display;
  LoopRun run;
  WakePaintDriver driver(run.sender, true);
  run_loop(run, driver, std::chrono::seconds(20));
  EXPECT_EQ(std::ranges::count(driver.order, std::string("paint")), 0);
}

// Many threads wake the loop as fast as they can: every event arrives once and in each
// producer's order, the loop never misses the last wake, and wakes fold together.
TEST(WakeDisplayTest, WakeStormLosesNoWake) {
  TestDisplay display;
  LoopRun run;
  LoggingDriver driver(display, run.sender, {}, 0);
  constexpr int kProducers = 16;
  constexpr int kEach = 2000;
  driver.expected_events = kProducers * kEach;
  std::vector<std::thread> producers;
  std::atomic<bool> go{false};
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) app::push_app_event(run.sender, TestEvent{p, i});
    });
  }
  go = true;
  run_loop(run, driver, std::chrono::seconds(60));
  for (auto& t : producers) t.join();
  ASSERT_EQ(driver.received.size(), size_t{kProducers} * kEach);
  std::vector<int> next(kProducers, 0);
  for (const TestEvent& e : driver.received) {
    ASSERT_EQ(e.sequence, next[e.producer]) << "producer " << e.producer;
    ++next[e.producer];
  }
  EXPECT_LE(driver.woken_calls, kProducers * kEach);
  EXPECT_GE(driver.woken_calls, 1);
}

}  // namespace
}  // namespace vexa::host
