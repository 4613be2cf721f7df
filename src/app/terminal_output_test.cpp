// Output intake and frame pacing on a fake clock, with transports the test feeds: the batch
// budget per frame, output left for the next frame, a flooding session beside a quiet one, and
// what the frame step does with sizes and input.
#include "app/app_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_clipboard.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_ui_waker.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/session_ops.h"
#include "app/pages/heap_return.h"
#include "app/testing/terminal_sessions.h"
#include "base/fake_time_source.h"
#include "render/testing/recording_backend.h"
#include "render_software/software_backend.h"
#include "render_software/testing/fixed_metrics_rasterizer.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

using base::Duration;
using base::Instant;
using testing::screen_point;


class TerminalOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { start(false); }

  // draw: with a renderer over a recording backend, or over `backend` when one is given.
  void start(bool draw, std::unique_ptr<render::RenderBackend> backend = nullptr) {
    auto platform = std::make_unique<FakePlatformServices>();
    serve_fake_shells(*platform, shells_);
    platform->clipboard = [this] {
      return std::make_unique<FakeClipboard>(clipboard_writes_, clipboard_text_);
    };
    platform_ = platform.get();
    time_->set_monotonic(Instant{100, 0});
    // Room for every byte the budget tests feed, so the cursor counts them.
    window_->size = {4000, 2000};
    FontSizes fonts{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    const render::UiPalette palette =
        render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    std::unique_ptr<render::Renderer> renderer;
    if (draw && !backend) {
      auto recording = std::make_unique<render::testing::RecordingBackend>();
      backend_ = recording.get();
      backend = std::move(recording);
    }
    if (draw) {
      renderer = std::make_unique<render::Renderer>(std::move(backend), window_->size.width,
                                                    window_->size.height, 1.0,
                                                    base::clock_new(time_), palette);
    }
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    parts.renderer = std::move(renderer);
    parts.palette = palette;
    parts.fonts = fonts;
    app_.emplace(std::move(parts));
    app_->window_state().client_width = window_->size.width;
    app_->window_state().client_height = window_->size.height;
    app_->open_initial_session(fake_shell_request());
  }

  // A second tab in the same dock.
  void open_second_tab() {
    LaunchRequest request = fake_shell_request();
    request.dock_target = DockPath{};
    app_->open_launch(request);
  }
  // Three tabs in one dock, the first shown in a window the user sees, bells without vibration;
  // the settings in force.
  Settings three_tabs_first_in_view() {
    Settings settings = app_->settings();
    settings.bell_vibration = false;
    (void)app_->apply_terminal_settings(settings);
    open_second_tab();
    open_second_tab();
    app_->focus_session(DockPath{}, 0);
    app_->handle_window_event(WindowEvent::Focused{true});
    return settings;
  }
  Session& session(std::size_t index) {
    return app_->window_state().focused_leaf_mut().sessions.at(index);
  }
  std::pair<std::uint16_t, std::uint16_t> cursor(std::size_t index) {
    return cursor_cell(*session(index).terminal).value();
  }
  void frame() { app_->handle_events({AppEvent::RequestFrame{}}); }
  void later(std::uint64_t ms) { time_->advance(Duration::from_millis(ms)); }

  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::vector<FakeShell> shells_;
  render::testing::RecordingBackend* backend_ = nullptr;
  FakePlatformServices* platform_ = nullptr;
  std::vector<std::string> clipboard_writes_;
  std::optional<std::string> clipboard_text_;
  std::optional<AppCore> app_;
};

// One batch is 32 queued chunks at most; a visible window feeds 256 batches per session per
// frame, and what is left keeps frames coming every 16 ms until it is drained.
TEST_F(TerminalOutputTest, VisibleFramesFeedAtMostTheBudgetAndPaceTheRest) {
  // 256 batches of 32 one-byte chunks, and one byte more.
  shells_[0].write("x", 256 * 32 + 1);
  frame();
  const Instant first = time_->monotonic_now();
  EXPECT_EQ(app_->tick(first), first + App::kFrameInterval) << "output is still queued";
  const auto columns = session(0).pane_layout.columns;
  EXPECT_EQ(cursor(0).second * columns + cursor(0).first, 256 * 32);

  later(16);
  EXPECT_EQ(app_->tick(time_->monotonic_now()), session(0).opening_deadline)
      << "drained: no more frames, only the new tab's opening deadline";
  EXPECT_EQ(cursor(0).second * columns + cursor(0).first, 256 * 32 + 1);
  EXPECT_GT(window_->redraw_requests, 0);
  later(2500);
  EXPECT_EQ(app_->tick(time_->monotonic_now()), std::nullopt) << "a passed opening deadline";
}

// A hidden window draws nothing, so a frame drains far more.
TEST_F(TerminalOutputTest, HiddenWindowDrainsBeyondTheVisibleBudget) {
  app_->handle_window_event(WindowEvent::Visibility{false});
  shells_[0].write("x", 256 * 32 + 1);
  const int redraws = window_->redraw_requests;
  frame();
  EXPECT_EQ(app_->tick(time_->monotonic_now()), session(0).opening_deadline);
  const auto columns = session(0).pane_layout.columns;
  EXPECT_EQ(cursor(0).second * columns + cursor(0).first, 256 * 32 + 1);
  EXPECT_EQ(window_->redraw_requests, redraws) << "nothing is drawn while hidden";
}

// A burst of output gives the heap back once it has been quiet for a second; a little output
// asks for nothing.
TEST_F(TerminalOutputTest, ABurstOfOutputGivesTheHeapBackOnceItIsQuiet) {
  app_->handle_window_event(WindowEvent::Visibility{false});
  later(2500);  // past the new tab's opening deadline
  shells_[0].write("small\r\n");
  frame();
  EXPECT_EQ(app_->tick(time_->monotonic_now()), std::nullopt);
  shells_[0].write(std::string(65'536, 'x'), HeapReturn::kBurstBytes / 65'536);
  frame();
  // The frame steps that take the burst in come first.
  std::optional<Instant> due = app_->tick(time_->monotonic_now());
  while (due && *due - time_->monotonic_now() <= App::kFrameInterval) {
    time_->set_monotonic(*due);
    due = app_->tick(*due);
  }
  ASSERT_TRUE(due) << "the heap goes back once the burst has been quiet";
  time_->set_monotonic(*due);
  EXPECT_EQ(app_->tick(*due), std::nullopt) << "given back once";
}

// Each session has its own budget: a session that floods does not hold back another's output,
// even one in a background tab.
TEST_F(TerminalOutputTest, FloodingSessionDoesNotStarveAnother) {
  open_second_tab();
  ASSERT_EQ(shells_.size(), 2u);
  shells_[0].write("y\r\n", 100'000);
  shells_[1].write("hello");
  frame();
  EXPECT_EQ(cursor(1), (std::pair<std::uint16_t, std::uint16_t>{5, 0}));
  const Instant now = time_->monotonic_now();
  EXPECT_EQ(app_->tick(now), now + App::kFrameInterval) << "the flood goes on next frame";

  shells_[1].write(" again");
  later(16);
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(cursor(1), (std::pair<std::uint16_t, std::uint16_t>{11, 0}));
}

// Between frames the focused tab's output is fed as it comes and drawn once it pauses, though
// not sooner than the least gap after the frame before; a background tab's waits for the frame.
TEST_F(TerminalOutputTest, FocusedOutputBetweenFramesIsFedAtOnceAndDrawnOnceItPauses) {
  using Cell = std::pair<std::uint16_t, std::uint16_t>;
  open_second_tab();
  app_->focus_session(DockPath{}, 1);
  frame();
  const Instant last_frame = time_->monotonic_now();
  const int redraws = window_->redraw_requests;

  later(2);
  shells_[0].write("bg");
  shells_[1].write("hi");
  frame();
  EXPECT_EQ(cursor(1), (Cell{2, 0})) << "fed on arrival";
  EXPECT_EQ(cursor(0), (Cell{0, 0})) << "the background tab waits for the frame";
  EXPECT_EQ(window_->redraw_requests, redraws);
  EXPECT_EQ(app_->tick(time_->monotonic_now()), last_frame + App::kOutputFrameGap);

  later(7);
  shells_[1].write("!");
  frame();
  EXPECT_EQ(cursor(1), (Cell{3, 0}));
  EXPECT_EQ(app_->tick(time_->monotonic_now()), time_->monotonic_now() + App::kOutputPause)
      << "more output moves the pause on";
  EXPECT_EQ(window_->redraw_requests, redraws);

  later(1);
  const Instant drawn = time_->monotonic_now();
  EXPECT_EQ(app_->tick(drawn), last_frame + App::kFrameInterval) << "the frame stays where it was";
  EXPECT_EQ(window_->redraw_requests, redraws + 1) << "drawn once it paused";
  EXPECT_EQ(cursor(0), (Cell{0, 0})) << "only drawn: the background tab still waits for the frame";

  later(1);
  shells_[1].write("?");
  frame();
  later(1);
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(window_->redraw_requests, redraws + 1) << "paused, but within the gap after that draw";
  later(4);
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(window_->redraw_requests, redraws + 2);
  EXPECT_EQ(cursor(0), (Cell{0, 0})) << "the frame that is due comes after that draw";
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(cursor(0), (Cell{2, 0})) << "the frame fed it";
}

// The pane's size reaches the transport when the window is resized, and typed keys reach the
// session's input.
TEST_F(TerminalOutputTest, ResizeReachesTheTransportAndKeysTheInput) {
  const std::uint16_t before = session(0).pane_layout.columns;
  app_->handle_window_event(WindowEvent::Resized{640, 480});
  const session::TerminalSize after = shells_[0].resize.current();
  EXPECT_LT(after.columns, before);
  EXPECT_EQ(after.columns, session(0).pane_layout.columns);
  EXPECT_EQ(after.rows, session(0).pane_layout.rows);
  EXPECT_EQ(session(0).terminal->size().columns, after.columns);
  EXPECT_LT(after.columns, 640 / 8);
  EXPECT_GT(before, 4000 / 8 - 10);

  KeyEvent a;
  a.text = "a";
  a.key.value = LogicalKey::Character{"a"};
  a.key_without_modifiers = a.key;
  a.physical_key = KeyCode::KeyA;
  app_->handle_window_event(WindowEvent::Key{a});
  KeyEvent enter;
  enter.key.value = LogicalKey::Named{NamedKey::Enter};
  enter.physical_key = KeyCode::Enter;
  app_->handle_window_event(WindowEvent::Key{enter});
  a.released = true;
  a.text.reset();
  app_->handle_window_event(WindowEvent::Key{a});
  EXPECT_EQ(shells_[0].typed(), "a\r") << "a release sends nothing in the legacy encoding";
}

// The transport's end: the exit report becomes the session's tracked notice and frames stop.
TEST_F(TerminalOutputTest, ExitReportBecomesTheTrackedNotice) {
  session::SessionExit report;
  report.reason = session::ExitReason::ShellExited;
  shells_[0].write("bye\r\n");
  (void)shells_[0].exit.send(report);
  shells_[0].output = {};
  frame();
  const Session& s = session(0);
  ASSERT_TRUE(s.tracked_target.has_value());
  EXPECT_EQ(s.tracked_target->text, session::session_exit_text(report));
  EXPECT_TRUE(s.transport->exited());
  EXPECT_EQ(app_->tick(time_->monotonic_now()), s.opening_deadline) << "no more frames";
}

KeyEvent press(LogicalKey key, KeyCode code, std::optional<std::string> text = std::nullopt) {
  KeyEvent event;
  event.key = std::move(key);
  event.key_without_modifiers = event.key;
  event.physical_key = code;
  event.text = std::move(text);
  return event;
}
KeyEvent release(KeyEvent event) {
  event.released = true;
  event.text.reset();
  return event;
}

// An Escape stroke that clears a selection reaches nothing, release included; Shift alone keeps
// the selection; any other key clears it and is sent.
TEST_F(TerminalOutputTest, EscapeAndShiftAroundASelection) {
  terminal::Terminal& terminal = *session(0).terminal;
  const KeyEvent escape = press(LogicalKey{LogicalKey::Named{NamedKey::Escape}}, KeyCode::Escape);
  const KeyEvent shift = press(LogicalKey{LogicalKey::Named{NamedKey::Shift}}, KeyCode::ShiftLeft);
  const KeyEvent x = press(LogicalKey{LogicalKey::Character{"x"}}, KeyCode::KeyX, "x");

  ASSERT_TRUE(terminal.set_selection(screen_point(0, 0), screen_point(0, 3)).has_value());
  app_->dispatch_key(escape);
  KeyEvent repeat = escape;
  repeat.repeat = true;
  app_->dispatch_key(repeat);
  app_->dispatch_key(release(escape));
  EXPECT_EQ(shells_[0].typed(), "");
  EXPECT_FALSE(terminal.selection().has_value());
  app_->dispatch_key(escape);
  EXPECT_EQ(shells_[0].typed(), "\x1b") << "without a selection Escape is the program's";
  app_->dispatch_key(release(escape));

  ASSERT_TRUE(terminal.set_selection(screen_point(0, 0), screen_point(0, 3)).has_value());
  app_->dispatch_key(shift);
  app_->dispatch_key(release(shift));
  EXPECT_TRUE(terminal.selection().has_value());
  app_->dispatch_key(x);
  EXPECT_EQ(shells_[0].typed(), "x");
  EXPECT_FALSE(terminal.selection().has_value());
}

// Deadlines of background tabs: synchronized output counts for every tab, an animation only for
// the tab shown, and a tracked notice only while it has a deadline.
TEST_F(TerminalOutputTest, DeadlineCollectorsOverTheDocksTabs) {
  open_second_tab();
  const Instant now = time_->monotonic_now();
  EXPECT_EQ(app_->earliest_pane_deadline(), std::nullopt);
  session(0).animation_deadline = now + Duration::from_millis(5);
  EXPECT_EQ(app_->earliest_pane_deadline(), std::nullopt) << "a hidden tab does not animate";
  session(1).animation_deadline = now + Duration::from_millis(9);
  EXPECT_EQ(app_->earliest_pane_deadline(), now + Duration::from_millis(9));

  session(0).sync_output_deadline = now + Duration::from_millis(30);
  session(1).sync_output_deadline = now + Duration::from_millis(30);
  EXPECT_EQ(app_->earliest_sync_output_deadline(), now + Duration::from_millis(30));

  session(0).tracked_target_deadline = now + Duration::from_millis(1);
  EXPECT_EQ(app_->earliest_tracked_target_deadline(), std::nullopt) << "no notice, no deadline";
  session(0).tracked_target =
      session::session_notice(session::NoticeKind::LocalShell, "Working", std::nullopt, false);
  EXPECT_EQ(app_->earliest_tracked_target_deadline(), now + Duration::from_millis(1));
  EXPECT_EQ(app_->tick(now), now + Duration::from_millis(1)) << "the tick sleeps until the first";
}

// Program titles: the first is taken at once and reaches the window; one within 200 ms waits
// and the deadline applies it; a blank one drops what waits.
TEST_F(TerminalOutputTest, ProgramTitlesAreThrottledAndReachTheWindow) {
  open_second_tab();
  app_->focus_session(DockPath{}, 0);
  EXPECT_EQ(window_->title, "") << "the window keeps its own title until a program sets one";
  shells_[0].write("\x1b]2;  one \x07");
  frame();
  EXPECT_EQ(session(0).display_title, "one");
  EXPECT_EQ(window_->title, "vexa - one");

  later(50);
  shells_[0].write("\x1b]0;two\x07");
  frame();
  EXPECT_EQ(session(0).display_title, "one");
  EXPECT_EQ(session(0).pending_title, "two");
  const Instant due = time_->monotonic_now() + Duration::from_millis(150);
  EXPECT_EQ(app_->earliest_title_deadline(), due);
  app_->tick(due);
  EXPECT_EQ(session(0).display_title, "two");
  EXPECT_EQ(window_->title, "vexa - two");

  later(200);
  shells_[0].write("\x1b]2;three\x07");
  frame();
  later(20);
  shells_[0].write("\x1b]2;four\x07");
  frame();
  ASSERT_EQ(session(0).pending_title, "four");
  later(20);
  shells_[0].write("\x1b]2; \t \x07");
  frame();
  EXPECT_EQ(session(0).pending_title, std::nullopt);
  EXPECT_EQ(app_->earliest_title_deadline(), std::nullopt);
  app_->tick(time_->monotonic_now() + Duration::from_millis(500));
  EXPECT_EQ(session(0).display_title, "three");

  // From now on the window follows the focused tab.
  open_second_tab();
  EXPECT_EQ(window_->title, "vexa - " + session(2).display_title);
  app_->focus_session(DockPath{}, 0);
  EXPECT_EQ(window_->title, "vexa - three");
}

// A program's title cannot reorder the window manager's title with bidi controls.
TEST_F(TerminalOutputTest, BidiControlsOfAProgramTitleStayOutOfTheWindowTitle) {
  shells_[0].write("\x1b]2;\u202Etxt.exe\u2066\u200F\u2069\x07");
  frame();
  EXPECT_EQ(window_->title, "vexa - txt.exe");
}

// The bell of a background tab beeps and marks the tab; the bell is throttled across sessions
// and a session that alerted within 30 s does not reach it again. The tab the user looks at
// raises nothing.
TEST_F(TerminalOutputTest, BellsOfBackgroundTabsBeepThrottled) {
  Settings settings = three_tabs_first_in_view();
  using Beep = FakePlatformServices::Beep;

  shells_[0].write("\a");
  shells_[1].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps, (std::vector<Beep>{{true, false}}));
  EXPECT_FALSE(session(0).unseen_at.has_value()) << "the tab in view";
  EXPECT_EQ(session(1).unseen_at, time_->monotonic_now());

  later(100);
  shells_[2].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps.size(), 1u) << "0.1 s after the last bell";
  EXPECT_TRUE(session(2).unseen_at.has_value());

  later(300);
  shells_[1].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps.size(), 1u) << "alerted within 30 s: no bell";
  later(30'000);
  shells_[1].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps.size(), 2u);

  settings.bell_vibration = true;
  (void)app_->apply_terminal_settings(settings);
  later(1000);
  shells_[2].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps.size(), 2u) << "1 s after the last bell, with vibration";
  later(700);
  shells_[1].write("\a");
  later(30'000);
  shells_[2].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps.back(), (Beep{true, true}));
  EXPECT_TRUE(platform_->toasts.empty()) << "the window is seen: no system notification";

  app_->focus_session(DockPath{}, 1);
  later(20);
  frame();
  EXPECT_FALSE(session(1).unseen_at.has_value()) << "looked at";
}

// Away from the window: without notifications a new alert beeps and a repeat within 30 s does
// nothing; with them, the programs' notifications become system notifications, which go when
// the user comes back.
TEST_F(TerminalOutputTest, AlertsWhileAwayBeepOrNotify) {
  Settings settings = app_->settings();
  settings.notifications_enabled = false;
  (void)app_->apply_terminal_settings(settings);
  app_->handle_window_event(WindowEvent::Visibility{false});
  shells_[0].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps.size(), 1u);
  later(2000);
  shells_[0].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps.size(), 1u);
  EXPECT_TRUE(platform_->toasts.empty());

  settings.notifications_enabled = true;
  (void)app_->apply_terminal_settings(settings);
  later(31'000);
  const Instant first = time_->monotonic_now();
  shells_[0].write("\x1b]777;notify;Build;done\x07\x1b]777;notify;Build;failed\x07");
  frame();
  const std::uint64_t id = session(0).id.value;
  const std::string tab = session(0).display_title;
  ASSERT_EQ(platform_->toasts.size(), 1u);
  EXPECT_EQ(platform_->toasts[0], (ToastRequest{tab, "Build", "done \u00b7 failed", id}));
  EXPECT_EQ(platform_->beeps.size(), 1u) << "a system notification instead of the bell";
  ASSERT_TRUE(session(0).pending_alert.has_value());
  EXPECT_EQ(session(0).pending_alert->text, "done \u00b7 failed");
  EXPECT_TRUE(session(0).pending_alert->shown);

  later(1000);
  shells_[0].write("\x1b]9;  \x07");
  frame();
  ASSERT_EQ(platform_->toasts.size(), 2u) << "a repeat while away still notifies";
  EXPECT_EQ(platform_->toasts[1], (ToastRequest{tab, "", "New terminal activity", id}));
  EXPECT_EQ(session(0).pending_alert->at, first) << "a later alert keeps the first time";

  EXPECT_TRUE(platform_->toast_removals.empty());
  shells_[0].write("\x1b]99;i=1:d=1;Finished\x07");
  later(20);
  frame();
  EXPECT_EQ(platform_->toast_removals, std::vector<std::uint64_t>{id});
  ASSERT_EQ(platform_->toasts.size(), 3u);
  EXPECT_EQ(platform_->toasts[2].body, "Finished");

  app_->handle_window_event(WindowEvent::Visibility{true});
  app_->handle_window_event(WindowEvent::Focused{true});
  later(20);
  frame();
  EXPECT_EQ(platform_->toast_removals, (std::vector<std::uint64_t>{id, id}));
  EXPECT_FALSE(session(0).unseen_at.has_value());
  later(20);
  frame();
  EXPECT_EQ(platform_->toast_removals.size(), 2u) << "withdrawn once";
}

// Progress reports and long commands: running work is busy, ended work needs attention until
// the user looks at the tab.
TEST_F(TerminalOutputTest, ProgressAndLongCommandsMarkTheTab) {
  open_second_tab();
  app_->focus_session(DockPath{}, 0);
  Session& tab = session(1);
  shells_[1].write("\x1b]9;4;1;40\x07");
  frame();
  EXPECT_EQ(tab.progress, (vt::Progress{vt::Progress::State::normal, 40}));
  EXPECT_EQ(tab.activity, 1);

  later(2000);
  shells_[1].write("\x1b]9;4;2;40\x07");
  frame();
  const Instant failed = time_->monotonic_now();
  EXPECT_EQ(tab.progress_ended_at, failed) << "an error ends the work";
  later(2000);
  shells_[1].write("\x1b]9;4;0;0\x07");
  frame();
  EXPECT_EQ(tab.progress, std::nullopt);
  EXPECT_EQ(tab.progress_ended_at, failed) << "removing an error report keeps its end";
  later(20);
  shells_[1].write("\x1b]9;4;0;0\x07");
  frame();
  EXPECT_EQ(tab.progress_ended_at, failed) << "nothing stored: nothing changes";
  later(2000);
  EXPECT_EQ(attention_state(tab, time_->monotonic_now()).indicator, 2);

  app_->focus_session(DockPath{}, 1);
  EXPECT_FALSE(session(1).progress_ended_at.has_value());
  EXPECT_EQ(session(1).activity, 0);

  // A command that runs four whole seconds or more between prompt marks needs attention; one
  // of 3.9 s does not.
  const auto run_for = [&](std::uint64_t ms) {
    shells_[1].write("\x1b]133;C\x07");
    later(20);
    frame();
    later(ms);
    shells_[1].write("\x1b]133;A\x07$ ");
    frame();
  };
  shells_[1].write("\x1b]133;A\x07$ \x1b]133;B\x07");
  frame();
  run_for(1000);
  EXPECT_FALSE(session(1).command_finished_at.has_value());
  run_for(3900);
  EXPECT_FALSE(session(1).command_finished_at.has_value());
  run_for(4000);
  EXPECT_EQ(session(1).command_finished_at, time_->monotonic_now());
}

// The bell asked for directly beeps as asked and counts as the last bell, so a program's bell
// right after it is held back; asked for neither sound nor vibration it does nothing at all.
TEST_F(TerminalOutputTest, RingingTheBellBeepsAsAskedAndCountsAsTheLastBell) {
  (void)three_tabs_first_in_view();
  using Beep = FakePlatformServices::Beep;

  app_->ring_bell(false, true);
  EXPECT_EQ(platform_->beeps, (std::vector<Beep>{{false, true}}));
  later(100);
  shells_[1].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps.size(), 1u) << "0.1 s after the bell";

  later(1000);
  app_->ring_bell(false, false);
  shells_[2].write("\a");
  frame();
  EXPECT_EQ(platform_->beeps, (std::vector<Beep>{{false, true}, {true, false}}));
}

// The tick sweeps every tab: a tab whose output stopped 1.5 s ago turns idle and the window is
// redrawn once.
TEST_F(TerminalOutputTest, TheTickTurnsQuietTabsIdle) {
  shells_[0].write("x");
  frame();
  EXPECT_EQ(session(0).activity, 1);
  later(1400);
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(session(0).activity, 1);
  later(100);
  const int redraws = window_->redraw_requests;
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(session(0).activity, 0);
  EXPECT_EQ(window_->redraw_requests, redraws + 1);
}

// Output that follows typing is its echo and starts no burst; a view scrolled back stays where
// it is while output arrives, one at the bottom follows it; clipboard writes reach the
// clipboard.
TEST_F(TerminalOutputTest, EchoesScrolledBackViewsAndClipboardWrites) {
  shells_[0].write("a\r\n");
  frame();
  const Instant burst = time_->monotonic_now();
  EXPECT_EQ(session(0).burst_start, burst);
  later(2000);
  app_->send_input_to_active(session::Bytes{'x'});
  later(500);
  shells_[0].write("x");
  frame();
  EXPECT_EQ(session(0).burst_start, burst);
  EXPECT_EQ(session(0).last_output_at, burst);
  later(1000);
  shells_[0].write("y");
  frame();
  EXPECT_EQ(session(0).burst_start, time_->monotonic_now()) << "a second after the input";

  terminal::Terminal& terminal = *session(0).terminal;
  shells_[0].write("line\r\n", 300);
  later(20);
  frame();
  terminal.scroll_viewport(terminal::ScrollTarget::DeltaRows, -10);
  const std::uint64_t offset = terminal.scrollbar()->offset;
  shells_[0].write("more\r\n", 20);
  later(20);
  frame();
  EXPECT_EQ(terminal.scrollbar()->offset, offset);
  terminal.scroll_viewport(terminal::ScrollTarget::Bottom);
  shells_[0].write("more\r\n", 20);
  later(20);
  frame();
  EXPECT_TRUE(terminal.viewport_at_bottom());
  EXPECT_EQ(terminal.scrollbar()->offset, offset + 10 + 20 + 20);

  shells_[0].write("\x1b]52;c;aGVsbG8=\x07");
  later(20);
  frame();
  EXPECT_EQ(clipboard_writes_, std::vector<std::string>{"hello"});
}

// Drawing: the fixture's panes with a renderer over the recording backend.
class TerminalRenderTest : public TerminalOutputTest {
 protected:
  void SetUp() override {
    window_->size = {400, 300};
    start(true);
  }
  void paint() { app_->handle_window_event(WindowEvent::Paint{}); }
  const render::TerminalRenderView& view() {
    const render::TerminalRenderView* found = app_->renderer()->find_terminal_view(session(0).id);
    EXPECT_NE(found, nullptr);
    return *found;
  }
  // Rows sent to the pane's own text layer (the tab band has a layer of its own).
  std::size_t rows_sent() {
    const std::string prefix = "set_text_row " + std::to_string(view().text.id()) + " ";
    std::size_t n = 0;
    for (const std::string& line : backend_->log) n += line.starts_with(prefix);
    return n;
  }
};

// A pane drawn for the first time gets every row; later frames send only the rows that changed.
TEST_F(TerminalRenderTest, FirstFrameSendsEveryRowAndLaterOnlyChangedOnes) {
  app_->handle_window_event(WindowEvent::Focused{true});
  shells_[0].write("\x1b[41mAB\x1b[0m hi");
  frame();
  paint();
  const render::TerminalRenderView& v = view();
  const std::size_t rows = session(0).pane_layout.rows;
  EXPECT_EQ(rows_sent(), rows);
  EXPECT_EQ(backend_->text_rows(v.text.id()).at(0).text, "ABhi");
  const auto& backgrounds = backend_->vertices(v.grid.background.id());
  ASSERT_EQ(backgrounds.size(), 6u) << "one run of two red cells";
  EXPECT_GT(backgrounds[0].color.r, 0.5f);
  EXPECT_EQ(backgrounds[1].x - backgrounds[0].x, 2.0f * session(0).pane_layout.cell_width);
  EXPECT_EQ(backend_->vertices(v.grid.cursor.id()).size(), 6u) << "a block cursor";

  backend_->clear_log();
  shells_[0].write("\r\nnext");
  later(20);
  frame();
  paint();
  EXPECT_EQ(rows_sent(), 1u) << "only the row written";
  EXPECT_EQ(backend_->text_rows(v.text.id()).at(1).text, "next");

  backend_->clear_log();
  paint();
  EXPECT_EQ(rows_sent(), 0u) << "nothing changed";
}

// A typed key asks for a frame only when it changes what is shown (a selection cleared, the
// view scrolled back down): a frame for nothing would hold the echo's frame back a paint gap.
TEST_F(TerminalRenderTest, TypingAsksForAFrameOnlyWhenItChangesTheView) {
  app_->handle_window_event(WindowEvent::Focused{true});
  shells_[0].write("line\r\n", 300);
  later(20);
  frame();
  paint();
  const KeyEvent x = press(LogicalKey{LogicalKey::Character{"x"}}, KeyCode::KeyX, "x");
  const auto redraws_for = [&](const KeyEvent& key) {
    const int before = window_->redraw_requests;
    app_->handle_window_event(WindowEvent::Key{key});
    app_->handle_window_event(WindowEvent::Key{release(key)});
    return window_->redraw_requests - before;
  };
  EXPECT_EQ(redraws_for(x), 0) << "at the bottom with nothing selected";

  session(0).terminal->scroll_viewport(terminal::ScrollTarget::DeltaRows, -10);
  ASSERT_FALSE(session(0).terminal->viewport_at_bottom());
  EXPECT_GT(redraws_for(x), 0) << "scrolled back: the key brings the view down";
  EXPECT_TRUE(session(0).terminal->viewport_at_bottom());
  paint();
  EXPECT_EQ(redraws_for(x), 0) << "drawing clears the request";

  ASSERT_TRUE(session(0).terminal->set_selection(screen_point(0, 0), screen_point(0, 3)).has_value());
  EXPECT_GT(redraws_for(x), 0) << "the selection goes";
  EXPECT_EQ(shells_[0].typed(), "xxxx");
}

// An unfocused pane shows a hollow cursor; a program in synchronized output keeps its old rows
// until it ends the block or its second runs out.
TEST_F(TerminalRenderTest, HollowCursorWhenUnfocusedAndSynchronizedOutputHeldBack) {
  app_->handle_window_event(WindowEvent::Focused{false});
  shells_[0].write("shown");
  frame();
  paint();
  const render::TerminalRenderView& v = view();
  EXPECT_EQ(backend_->vertices(v.grid.cursor.id()).size(), 24u) << "four sides";

  backend_->clear_log();
  shells_[0].write("\x1b[?2026h\r\nheld");
  later(20);
  frame();
  paint();
  EXPECT_EQ(rows_sent(), 0u);
  const Instant now = time_->monotonic_now();
  EXPECT_EQ(app_->earliest_sync_output_deadline(), now + Duration::from_millis(1000));

  time_->advance(Duration::from_millis(1000));
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(app_->earliest_sync_output_deadline(), std::nullopt);
  paint();
  EXPECT_EQ(backend_->text_rows(v.text.id()).at(1).text, "held");
}

// While the input method composes text at the focused terminal's cursor, the cursor is not
// drawn; it comes back when the composition ends.
TEST_F(TerminalRenderTest, CursorHiddenWhileTextIsComposed) {
  app_->handle_window_event(WindowEvent::Focused{true});
  shells_[0].write("x");
  frame();
  paint();
  const render::TerminalRenderView& v = view();
  ASSERT_EQ(backend_->vertices(v.grid.cursor.id()).size(), 6u);
  ASSERT_TRUE(app_->update_ime_composition("ka"));
  paint();
  EXPECT_TRUE(backend_->vertices(v.grid.cursor.id()).empty());
  ASSERT_TRUE(app_->update_ime_composition(""));
  paint();
  EXPECT_EQ(backend_->vertices(v.grid.cursor.id()).size(), 6u);
}

// A program that changes a palette colour gets every row sent again once, in the new colour.
TEST_F(TerminalRenderTest, PaletteChangeSendsEveryRowOnce) {
  app_->handle_window_event(WindowEvent::Focused{true});
  shells_[0].write("\x1b[41mAB\x1b[0m\r\nsecond");
  frame();
  paint();
  const render::TerminalRenderView& v = view();
  const float red_before = backend_->vertices(v.grid.background.id()).at(0).color.r;

  backend_->clear_log();
  shells_[0].write("\x1b]4;1;rgb:00/00/ff\x07");
  later(20);
  frame();
  paint();
  EXPECT_EQ(rows_sent(), session(0).pane_layout.rows);
  const auto& backgrounds = backend_->vertices(v.grid.background.id());
  ASSERT_EQ(backgrounds.size(), 6u);
  EXPECT_NE(backgrounds[0].color.r, red_before);
  EXPECT_EQ(backgrounds[0].color.b, 1.0f) << "the run drawn in the new colour";
  EXPECT_EQ(backend_->text_rows(v.text.id()).at(1).text, "second");
}

// Search matches in the viewport are drawn per row, the selected one apart; a match that wraps
// onto the next row covers the end of one row and the start of the next.
TEST_F(TerminalRenderTest, SearchMatchesAreDrawnRowByRowAndTheSelectedOneApart) {
  const render::GridLayout& g = session(0).pane_layout;
  shells_[0].write("foo\r\n" + std::string(g.columns - 2, 'x') + "foo");
  frame();
  paint();
  ASSERT_TRUE(session(0).terminal->search_set("foo").has_value());
  ASSERT_TRUE(session(0).terminal->search_select(false).has_value());
  session(0).dirty |= dirty::overlays;
  paint();
  const render::TerminalRenderView& v = view();
  const auto& selected = backend_->vertices(v.grid.search_selected.id());
  const auto& others = backend_->vertices(v.grid.search_match.id());
  ASSERT_EQ(selected.size() + others.size(), 18u) << "one span and two for the wrapped match";
  const float cw = static_cast<float>(g.cell_width);
  const float ch = static_cast<float>(g.cell_height);
  const auto& wrapped = selected.size() == 12 ? selected : others;
  ASSERT_EQ(wrapped.size(), 12u);
  EXPECT_EQ(wrapped[0].x, g.pad_left + (g.columns - 2) * cw);
  EXPECT_EQ(wrapped[1].x, g.pad_left + g.columns * cw);
  EXPECT_EQ(wrapped[0].y, g.pad_top + ch);
  EXPECT_EQ(wrapped[6].x, g.pad_left);
  EXPECT_EQ(wrapped[7].x, g.pad_left + cw);
  EXPECT_EQ(wrapped[6].y, g.pad_top + 2 * ch);
  EXPECT_NE(selected.at(0).color.a, others.at(0).color.a);

  session(0).terminal->search_clear();
  session(0).dirty |= dirty::overlays;
  paint();
  EXPECT_TRUE(backend_->vertices(v.grid.search_match.id()).empty());
  EXPECT_TRUE(backend_->vertices(v.grid.search_selected.id()).empty());
}

// Underlines are placed in the pane's own coordinates, as every pane batch is: the cell
// decorations of the text and the session's underline ranges alike.
TEST_F(TerminalRenderTest, UnderlinesSitOnTheirRowInThePane) {
  const render::GridLayout& g = session(0).pane_layout;
  ASSERT_GT(g.y, 0u) << "the pane lies below the tab band";
  shells_[0].write("\x1b[4mU\x1b[0m link");
  frame();
  session(0).underline_ranges = {{0, 2, 6}};
  session(0).dirty |= dirty::underlines;
  paint();
  const render::TerminalRenderView& v = view();
  const float row_bottom = static_cast<float>(g.pad_top + g.cell_height);
  const auto& decorations = backend_->shapes(v.grid.decoration.id());
  ASSERT_EQ(decorations.size(), 6u);
  EXPECT_EQ(decorations[0].position[0], static_cast<float>(g.pad_left));
  EXPECT_GT(decorations[0].position[1], static_cast<float>(g.pad_top));
  EXPECT_LT(decorations[0].position[1], row_bottom);
  const auto& links = backend_->shapes(v.grid.link.id());
  ASSERT_EQ(links.size(), 6u);
  EXPECT_EQ(links[0].position[0], static_cast<float>(g.pad_left + 2 * g.cell_width));
  EXPECT_EQ(links[0].position[1], decorations[0].position[1]);
  EXPECT_EQ(links[0].size[0], static_cast<float>(4 * g.cell_width));
  EXPECT_EQ(links[0].color,
            render::build_ui_palette(render::AppearanceSettings::defaults(true), true).accent.rgba);

  session(0).underline_ranges.clear();
  session(0).dirty |= dirty::underlines;
  paint();
  EXPECT_TRUE(backend_->shapes(v.grid.link.id()).empty());
}

// The exit report is drawn as the pane's status card; a tab shown in its place has none, and
// the card of the tab that is no longer shown goes.
TEST_F(TerminalRenderTest, ExitNoticeIsDrawnAsThePanesStatusCard) {
  session::SessionExit report;
  report.reason = session::ExitReason::ShellExited;
  (void)shells_[0].exit.send(report);
  frame();
  paint();
  const auto& cards = app_->renderer()->overlay_layer(render::OverlayLayer::SessionStatus);
  ASSERT_EQ(cards.size(), 1u);
  ASSERT_TRUE(cards[0].shown());
  EXPECT_EQ(backend_->text_rows(cards[0].text().text_layer().id()).at(0).text,
            "i" + session::session_exit_text(report));
  const render::GridLayout& g = session(0).pane_layout;
  EXPECT_GE(cards[0].rect().y, g.y);
  EXPECT_LE(cards[0].rect().x + cards[0].rect().width, g.x + g.width);

  open_second_tab();
  frame();
  paint();
  EXPECT_TRUE(std::ranges::none_of(cards, [](const render::OverlaySlot& s) { return s.shown(); }));
}

// Drawn to pixels by the software backend on the fixed-metrics rasteriser.
class TerminalPixelTest : public TerminalOutputTest {
 protected:
  void SetUp() override {
    window_->size = {200, 120};
    auto backend = render_software::SoftwareBackend::create(
        {{{"fixed"}, render::FontWeight::regular}, window_->size.width, window_->size.height, 1.0},
        render_software::testing::fixed_metrics_factory(
            {}, std::make_shared<render_software::testing::RasterizerLog>()));
    ASSERT_TRUE(backend.has_value());
    start(true, std::move(*backend));
  }
  void paint() { app_->handle_window_event(WindowEvent::Paint{}); }
  // The distinct pixel values of a cell of the first pane.
  std::set<std::uint32_t> cell_pixels(std::uint16_t column, std::uint16_t row) {
    const render::GridLayout& g = session(0).pane_layout;
    const auto frame = app_->renderer()->frame_pixels();
    std::set<std::uint32_t> out;
    const std::uint32_t x0 = g.x + g.pad_left + column * g.cell_width;
    const std::uint32_t y0 = g.y + g.pad_top + row * g.cell_height;
    for (std::uint32_t y = y0; y < y0 + g.cell_height; ++y) {
      for (std::uint32_t x = x0; x < x0 + g.cell_width; ++x) {
        out.insert(frame->pixels[std::size_t{y} * frame->width + x]);
      }
    }
    return out;
  }
};

// The glyph under a focused block cursor is drawn in the cell's background colour, so that it
// shows on the cursor; the cell it leaves gets its own colour back.
TEST_F(TerminalPixelTest, GlyphUnderABlockCursorShowsInTheBackgroundColour) {
  app_->handle_window_event(WindowEvent::Focused{true});
  shells_[0].write("AB B\x1b[3D");
  frame();
  paint();
  const std::set<std::uint32_t> empty = cell_pixels(6, 0);
  ASSERT_EQ(empty.size(), 1u) << "an empty cell is all background";
  const std::uint32_t background = *empty.begin();
  const std::set<std::uint32_t> plain = cell_pixels(3, 0);
  const std::set<std::uint32_t> under = cell_pixels(1, 0);
  EXPECT_TRUE(under.contains(background)) << "the B shows in the background colour";
  EXPECT_NE(under, plain) << "on the cursor's colour";

  shells_[0].write("\x1b[D");
  later(20);
  frame();
  paint();
  EXPECT_EQ(cell_pixels(1, 0), plain) << "the B the cursor left is drawn as before";
  EXPECT_TRUE(cell_pixels(0, 0).contains(background)) << "the A under the cursor now";
}

// The tab band: presses on its parts, read from the layouts the last frame drew.
TEST_F(TerminalRenderTest, BandPressesFocusOpenCloseAndMoveTheWindow) {
  three_tabs_first_in_view();
  paint();
  auto press = [&](const render::PixelRect& r) {
    const PointPx at{r.x + r.width / 2.0, r.y + r.height / 2.0};
    for (const PointerAction action : {PointerAction::Pressed, PointerAction::Released}) {
      PointerSample::Pointer pointer;
      pointer.position = at;
      pointer.action = action;
      pointer.button = PointerButton{0, 0};
      app_->on_pointer_sample({pointer});
    }
    paint();
  };
  auto layout = [&]() -> const render::TabBarLayout& { return app_->tab_layouts().at(0).second; };
  ASSERT_EQ(layout().tabs.size(), 3u);
  press(*layout().new_tab);
  EXPECT_EQ(app_->window_state().focused_leaf().sessions.size(), 4u);
  EXPECT_EQ(app_->window_state().focused_leaf().active, 3u);
  press(layout().tabs[1].rect);
  EXPECT_EQ(app_->window_state().focused_leaf().active, 1u);
  const SessionId second = session(1).id;
  press(*layout().tabs[1].close);
  ASSERT_NE(app_->prompt(), nullptr) << "closing asks first";
  ASSERT_TRUE(app_->press_prompt_item(0));
  ASSERT_EQ(app_->window_state().focused_leaf().sessions.size(), 3u);
  EXPECT_NE(session(1).id, second);

  // The empty band: a press moves the window, a second within 500 ms maximises or restores.
  // Below the top edge, which resizes a restored window.
  const render::PixelRect empty{layout().new_tab->x + layout().new_tab->width + 40, 10, 1, 1};
  window_->maximized = true;
  press(empty);
  later(499);
  press(empty);
  EXPECT_FALSE(window_->maximized);
  EXPECT_EQ(window_->move_drags, 1);
  later(100);
  press(empty);
  later(500);
  press(empty);
  EXPECT_FALSE(window_->maximized);
  EXPECT_EQ(window_->move_drags, 3);
  press(*layout().captions[1]);
  EXPECT_TRUE(window_->maximized);
  press(*layout().captions[0]);
  EXPECT_TRUE(window_->minimized);
}

// The session that has waited longest comes first; the one in view never waits.
TEST_F(TerminalOutputTest, FocusNextWaitingGoesToTheLongestWaitingSession) {
  three_tabs_first_in_view();
  EXPECT_FALSE(app_->command_available(CommandId::FocusNextWaiting));
  shells_[2].write("\a");
  frame();
  later(50);
  shells_[1].write("\a");
  frame();
  shells_[0].write("\a");
  frame();
  EXPECT_TRUE(app_->command_available(CommandId::FocusNextWaiting));
  EXPECT_TRUE(app_->focus_next_waiting());
  EXPECT_EQ(app_->window_state().focused_leaf().active, 2u);
  EXPECT_FALSE(session(2).unseen_at.has_value()) << "looked at";
  EXPECT_TRUE(app_->focus_next_waiting());
  EXPECT_EQ(app_->window_state().focused_leaf().active, 1u);
  EXPECT_FALSE(app_->focus_next_waiting());
  EXPECT_FALSE(app_->command_available(CommandId::FocusNextWaiting));
}

}  // namespace
}  // namespace vexa::app
