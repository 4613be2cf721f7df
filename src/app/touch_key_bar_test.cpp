// The touch layout over fake shells: the key bar's band, its keys' bytes in the program's
// modes, the latches, paging, the soft keyboard's request, and fingers that tap, drag or act
// as the mouse.
#include <gtest/gtest.h>

#include <string>

#include "app/fakes/fake_platform_services.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/press_feedback.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/touch_key_bar.h"
#include "app/testing/shell_app.h"
#include "render/overlay_slots.h"

namespace vexa::app {
namespace {

using render::KeyBarKind;

class TouchKeyBarTest : public testing::ShellApp {
 protected:
  TouchKeyBarTest() : ShellApp(true) {
    platform_->flags.desktop = false;
    app_->window_state().desktop_mode = false;
    app_->relayout();
    frame();
  }
  void frame() { app_->handle_window_event(WindowEvent::Paint{}); }
  const render::KeyBarLayout& bar() { return app_->key_bar().layout().value(); }
  std::optional<PointPx> key_centre(KeyBarKind kind) {
    for (const render::KeyBarKey& key : bar().keys) {
      if (key.kind == kind) {
        return PointPx{key.rect.x + key.rect.width / 2.0, key.rect.y + key.rect.height / 2.0};
      }
    }
    return std::nullopt;
  }
  // A press and release on the key, by the mouse or a finger; then a frame.
  void tap(KeyBarKind kind, bool touch = false) {
    const PointPx at = key_centre(kind).value();
    if (touch) {
      finger(PointerKind::LeftButton, false, at);
      finger(PointerKind::LeftButton, true, at);
    } else {
      mouse(PointerKind::LeftButton, false, at.x, at.y);
      mouse(PointerKind::LeftButton, true, at.x, at.y);
    }
    frame();
  }
  std::string typed() { return shells_.at(0).typed(); }
};

TEST_F(TouchKeyBarTest, TheBandIsKeptAndItsKeysSendTheirBytes) {
  const render::PixelRect content = app_->window_state().dock_layout.at(0).rect;
  EXPECT_EQ(content.height, window_->size.height - 46) << "the dock stops above the band";
  EXPECT_EQ(bar().bar.y, content.height);
  EXPECT_EQ(bar().bar.height, 46u);
  EXPECT_LE(active().pane_layout.y + active().pane_layout.height, content.height);
  typed();
  struct Case {
    KeyBarKind kind;
    const char* bytes;
  };
  for (const Case& c : {Case{KeyBarKind::Escape, "\x1b"}, Case{KeyBarKind::Tab, "\t"},
                        Case{KeyBarKind::Return, "\r"}, Case{KeyBarKind::Up, "\x1b[A"},
                        Case{KeyBarKind::Left, "\x1b[D"}}) {
    tap(c.kind);
    EXPECT_EQ(typed(), c.bytes) << static_cast<int>(c.kind);
  }
  output(0, "\x1b[?1h");
  typed();
  tap(KeyBarKind::Up, true);
  EXPECT_EQ(typed(), "\x1bOA") << "a finger on the key; application cursor keys";
}

TEST_F(TouchKeyBarTest, ALatchModifiesTheNextKeyOnly) {
  typed();
  tap(KeyBarKind::Ctrl);
  EXPECT_TRUE(app_->key_bar().ctrl());
  EXPECT_EQ(typed(), "") << "a latch sends nothing";
  press(testing::char_key("c", KeyCode::KeyC));
  press(testing::released(testing::char_key("c", KeyCode::KeyC)));
  EXPECT_EQ(typed(), "\x03");
  EXPECT_FALSE(app_->key_bar().ctrl()) << "cleared after the key it modified";
  press(testing::char_key("c", KeyCode::KeyC));
  EXPECT_EQ(typed(), "c");

  // Text from an on-screen keyboard takes the latch too; a second press unlatches.
  tap(KeyBarKind::Alt);
  app_->handle_window_event(TextInput{TextInput::Commit{"x"}});
  EXPECT_EQ(typed(), "\x1bx");
  tap(KeyBarKind::Shift);
  tap(KeyBarKind::Shift);
  EXPECT_FALSE(app_->key_bar().shift());
  tap(KeyBarKind::Ctrl);
  tap(KeyBarKind::Escape);
  EXPECT_FALSE(app_->key_bar().ctrl()) << "a bar key clears it too";
}

TEST_F(TouchKeyBarTest, ANarrowWindowPagesTheRow) {
  window_->size = {320, window_->size.height};
  app_->handle_window_event(WindowEvent::Resized{320, window_->size.height});
  frame();
  ASSERT_TRUE(key_centre(KeyBarKind::NextPage));
  EXPECT_FALSE(key_centre(KeyBarKind::PreviousPage));
  tap(KeyBarKind::NextPage);
  EXPECT_GT(app_->key_bar().scroll(), 0.0f);
  ASSERT_TRUE(key_centre(KeyBarKind::PreviousPage));
  while (key_centre(KeyBarKind::NextPage)) tap(KeyBarKind::NextPage);
  EXPECT_EQ(app_->key_bar().scroll(), bar().max_scroll) << "paged to the last stop";
  tap(KeyBarKind::PreviousPage);
  EXPECT_LT(app_->key_bar().scroll(), bar().max_scroll);
}

// A finger on the bar pans the row as it moves and presses the key it landed on only when it
// lifts without panning; within one whole pixel the keys keep their layout and are drawn shifted
// by the rest of the scroll (round(scroll) - scroll).
TEST_F(TouchKeyBarTest, AFingerPansTheRowAndATapPressesOnTheLift) {
  window_->size = {320, window_->size.height};
  app_->handle_window_event(WindowEvent::Resized{320, window_->size.height});
  frame();
  typed();
  const PointPx esc = key_centre(KeyBarKind::Escape).value();
  finger(PointerKind::LeftButton, false, esc);
  EXPECT_EQ(typed(), "") << "nothing on the press";
  finger(PointerKind::LeftButton, true, esc);
  EXPECT_EQ(typed(), "\x1b") << "the key on the lift";

  finger(PointerKind::LeftButton, false, esc);
  finger(PointerKind::Moved, false, {esc.x - 30.0, esc.y});
  finger(PointerKind::Moved, false, {esc.x - 40.0, esc.y});
  frame();
  EXPECT_FLOAT_EQ(app_->key_bar().scroll(), 40.0f);
  const render::KeyBarLayout at_40 = bar();
  finger(PointerKind::Moved, false, {esc.x - 40.4, esc.y});
  frame();
  EXPECT_NEAR(app_->key_bar().scroll(), 40.4f, 1e-4);
  EXPECT_EQ(bar(), at_40) << "a sub-pixel pan keeps the layout";
  const render::OverlaySlot* key = app_->renderer()->overlay_slot({0, kKeyBarLayer});
  ASSERT_NE(key, nullptr);
  EXPECT_NEAR(key->animated_position(base::clock_now(app_->clock()))[0], -0.4f, 1e-4);
  finger(PointerKind::Moved, false, {esc.x - 41.0, esc.y});
  frame();
  EXPECT_NE(bar(), at_40) << "a whole pixel lays the keys out again";
  EXPECT_NEAR(key->animated_position(base::clock_now(app_->clock()))[0], 0.0f, 1e-4);
  finger(PointerKind::LeftButton, true, {esc.x - 41.0, esc.y});
  EXPECT_EQ(typed(), "") << "a pan presses nothing";

  // Far past the end, the row stops at its last stop.
  finger(PointerKind::LeftButton, false, esc);
  finger(PointerKind::Moved, false, {esc.x - 5000.0, esc.y});
  frame();
  EXPECT_EQ(app_->key_bar().scroll(), bar().max_scroll);
  finger(PointerKind::LeftButton, true, {esc.x - 5000.0, esc.y});
}

// A finger's key shows its plate 100 ms after it landed, so a pan never flashes it; a quicker
// tap shows it for 100 ms after the key acted; a pan takes it away. A focus loss while the
// finger is down ends its press: the lift presses nothing.
TEST_F(TouchKeyBarTest, AFingerOnAKeyShowsItsPlateLate) {
  const auto plate = [&] {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({kPressHighlightSlot, kPressHighlightLayer});
    return slot != nullptr && slot->content().has_value();
  };
  const auto wait = [&](int ms) {
    time_->advance(base::Duration::from_millis(ms));
    app_->tick(base::clock_now(app_->clock()));
  };
  const PointPx esc = key_centre(KeyBarKind::Escape).value();
  typed();
  finger(PointerKind::LeftButton, false, esc);
  EXPECT_FALSE(plate());
  wait(100);
  EXPECT_TRUE(plate());
  finger(PointerKind::LeftButton, true, esc);
  EXPECT_EQ(typed(), "\x1b");
  EXPECT_FALSE(plate()) << "a plate shown goes with the lift";

  finger(PointerKind::LeftButton, false, esc);
  wait(30);
  finger(PointerKind::LeftButton, true, esc);
  EXPECT_EQ(typed(), "\x1b");
  EXPECT_TRUE(plate()) << "a quick tap still shows its key";
  wait(99);
  EXPECT_TRUE(plate());
  wait(1);
  EXPECT_FALSE(plate());

  finger(PointerKind::LeftButton, false, esc);
  finger(PointerKind::Moved, false, {esc.x + 30.0, esc.y});
  wait(150);
  EXPECT_FALSE(plate()) << "a pan shows no plate";
  finger(PointerKind::LeftButton, true, {esc.x + 30.0, esc.y});

  finger(PointerKind::LeftButton, false, esc);
  app_->handle_window_event(WindowEvent::Focused{false});
  app_->handle_window_event(WindowEvent::Focused{true});
  finger(PointerKind::LeftButton, true, esc);
  EXPECT_EQ(typed(), "") << "neither the pan nor the cancelled press pressed the key";
  EXPECT_FALSE(plate());
}

TEST_F(TouchKeyBarTest, KbdAsksForTheSoftKeyboardAndMouseMakesTheFingerAMouse) {
  tap(KeyBarKind::Keyboard);
  EXPECT_EQ(window_->soft_keyboard, true);
  EXPECT_TRUE(app_->key_bar().input().keyboard) << "drawn latched";
  tap(KeyBarKind::Keyboard);
  EXPECT_EQ(window_->soft_keyboard, false);

  output(0, "\x1b[?1000h\x1b[?1006h");
  typed();
  finger(PointerKind::LeftButton, false, cell(2, 3));
  finger(PointerKind::LeftButton, true, cell(2, 3));
  EXPECT_EQ(typed(), "") << "in touch mode a tap is no click";
  tap(KeyBarKind::PointerMode);
  EXPECT_TRUE(app_->key_bar().finger_mouse());
  EXPECT_EQ(app_->key_bar().input().pointer_mode, 1);
  finger(PointerKind::LeftButton, false, cell(2, 3));
  finger(PointerKind::LeftButton, true, cell(2, 3));
  EXPECT_EQ(typed(), "\x1b[<0;4;3M\x1b[<0;4;3m");
}

// The finger is the mouse in the session where "Mouse" was chosen; a new session starts as the
// last choice left it.
TEST_F(TouchKeyBarTest, TheFingerIsTheMouseSessionBySession) {
  const auto tap_cell = [&] {
    finger(PointerKind::LeftButton, false, cell(2, 3));
    finger(PointerKind::LeftButton, true, cell(2, 3));
  };
  output(0, "\x1b[?1000h\x1b[?1006h");
  tap(KeyBarKind::PointerMode);
  app_->new_tab_command();
  frame();
  EXPECT_EQ(app_->key_bar().input().pointer_mode, 1) << "the new tab starts as the mouse";
  output(1, "\x1b[?1000h\x1b[?1006h");
  tap(KeyBarKind::PointerMode);
  EXPECT_EQ(app_->key_bar().input().pointer_mode, 0);
  shells_.at(1).typed();
  tap_cell();
  EXPECT_EQ(shells_.at(1).typed(), "") << "the second tab went back to touch";

  ASSERT_TRUE(app_->step_tab(-1));
  frame();
  EXPECT_EQ(app_->key_bar().input().pointer_mode, 1) << "the first tab kept the mouse";
  typed();
  tap_cell();
  EXPECT_EQ(typed(), "\x1b[<0;4;3M\x1b[<0;4;3m");
  app_->new_tab_command();
  frame();
  EXPECT_EQ(app_->key_bar().input().pointer_mode, 0) << "the last choice was touch";
}

// "Mouse" shows the finger pointer at once, in the pane's middle; a finger moves it and it stays
// where the finger lifted; "Touch" takes it away.
TEST_F(TouchKeyBarTest, TheFingerPointerShowsWhileTheFingerActsAsTheMouse) {
  // The top-left corner of the drawn vertices (they are pane-relative), in window pixels; none
  // without any.
  const auto pointer_at = [&]() -> std::optional<PointPx> {
    frame();
    const auto& drawn = app_->renderer()->find_terminal_view(active().id)->vertices.selection_handles;
    if (drawn.empty()) return std::nullopt;
    PointPx low{drawn[0].position[0], drawn[0].position[1]};
    for (const render::ShapeVertex& v : drawn) {
      low = {std::min<double>(low.x, v.position[0]), std::min<double>(low.y, v.position[1])};
    }
    return PointPx{low.x + active().pane_layout.x, low.y + active().pane_layout.y};
  };
  EXPECT_FALSE(pointer_at());
  tap(KeyBarKind::PointerMode);
  const std::optional<PointPx> middle = pointer_at();
  ASSERT_TRUE(middle) << "drawn before any finger lands";
  const render::GridLayout& pane = active().pane_layout;
  EXPECT_NEAR(middle->x, pane.x + pane.width / 2.0, 20.0);
  EXPECT_NEAR(middle->y, pane.y + pane.height / 2.0, 20.0);

  finger(PointerKind::LeftButton, false, cell(2, 3));
  finger(PointerKind::LeftButton, true, cell(2, 3));
  const std::optional<PointPx> lifted = pointer_at();
  ASSERT_TRUE(lifted) << "it stays after the lift";
  EXPECT_NEAR(lifted->x, cell(2, 3).x, 20.0);
  EXPECT_NEAR(lifted->y, cell(2, 3).y, 20.0);

  tap(KeyBarKind::PointerMode);
  EXPECT_FALSE(pointer_at());
}

// In touch mode a finger that moves less than 10 px taps; one that moves further scrolls the
// viewport and taps nothing.
TEST_F(TouchKeyBarTest, AFingerDragScrollsTheViewport) {
  std::string lines;
  for (int i = 1; i <= 300; ++i) lines += std::to_string(i) + "\r\n";
  output(0, lines);
  const auto top = [&] { return active().terminal->scrollbar()->offset; };
  const std::uint64_t bottom = top();
  const PointPx start = cell(10, 10);
  finger(PointerKind::LeftButton, false, start);
  finger(PointerKind::Moved, false, {start.x, start.y + 9});
  EXPECT_EQ(top(), bottom) << "9 px keeps a tap";
  finger(PointerKind::Moved, false, {start.x, start.y + 10 * 16});
  finger(PointerKind::LeftButton, true, {start.x, start.y + 10 * 16});
  EXPECT_LT(top(), bottom) << "dragging down shows earlier lines";
  EXPECT_FALSE(active().terminal->selection().has_value());
}

// A finger held still for 400 ms selects the word under it and taps nothing when it lifts; one
// that lifts sooner or moves first selects nothing.
TEST_F(TouchKeyBarTest, ALongPressSelectsAWord) {
  output(0, "\x1b[?1000h\x1b[?1006hhello world\r\n");
  typed();
  const auto hold = [&](std::uint64_t ms, PointPx at, std::optional<PointPx> to) {
    finger(PointerKind::LeftButton, false, at);
    if (to) finger(PointerKind::Moved, false, *to);
    time_->advance(base::Duration::from_millis(ms));
    app_->tick(base::clock_now(app_->clock()));
    finger(PointerKind::LeftButton, true, to.value_or(at));
  };
  hold(399, cell(0, 7), std::nullopt);
  EXPECT_FALSE(active().terminal->selection().has_value()) << "399 ms is a tap";
  hold(400, cell(0, 7), PointPx{cell(0, 7).x + 10, cell(0, 7).y});
  EXPECT_FALSE(active().terminal->selection().has_value()) << "a finger that moved drags";
  hold(400, cell(0, 7), std::nullopt);
  EXPECT_EQ(selection_text(), "world");
  EXPECT_EQ(typed(), "") << "no click reaches the program";
}

// "Kbd" watches the content area for 900 ms: the docks end above a keyboard that comes up,
// the terminal scrolled back shows its cursor again, and after the window changes go unseen.
TEST_F(TouchKeyBarTest, TheSoftKeyboardShrinksTheDocksAndKeepsTheCursorShown) {
  app_->handle_window_event(WindowEvent::Focused{true});
  std::string lines;
  for (int i = 1; i <= 300; ++i) lines += std::to_string(i) + "\r\n";
  output(0, lines);
  active().terminal->scroll_viewport(terminal::ScrollTarget::Top);
  const auto docks = [&] { return app_->window_state().dock_layout.at(0).rect.height; };
  const std::uint32_t before = docks();
  const auto tick_after = [&](std::uint64_t ms) {
    time_->advance(base::Duration::from_millis(ms));
    return app_->tick(base::clock_now(app_->clock()));
  };
  platform_->soft_keyboard_height = 200;
  tap(KeyBarKind::Keyboard);
  tick_after(0);
  EXPECT_EQ(docks(), before - 200);
  EXPECT_TRUE(active().terminal->viewport_at_bottom()) << "the cursor row shows above the keyboard";
  const std::optional<base::Instant> next = tick_after(16);
  ASSERT_TRUE(next.has_value());
  EXPECT_LE(*next - base::clock_now(app_->clock()), base::Duration::from_millis(16));
  tick_after(1000);
  platform_->soft_keyboard_height.reset();
  tick_after(16);
  EXPECT_EQ(docks(), before - 200) << "the poll ended";
}

// The layers over the docks take a finger's tap as a click: the dialog's button answers it.
TEST_F(TouchKeyBarTest, AFingerTapPressesADialogButton) {
  app_->show_dialog(notice_dialog("Title", "Body"));
  frame();
  const render::PixelRect button = app_->prompt()->layout->item_rect(0).value();
  const PointPx at{button.x + button.width / 2.0, button.y + button.height / 2.0};
  finger(PointerKind::LeftButton, false, at);
  finger(PointerKind::LeftButton, true, at);
  EXPECT_EQ(app_->prompt(), nullptr);
}

}  // namespace
}  // namespace vexa::app
