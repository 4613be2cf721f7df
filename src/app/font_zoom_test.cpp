// Font zoom over fake shells and the recording renderer: the zoom keys and Ctrl with the wheel
// change the active session's size within its limits, and its shell hears of the new grid.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_browser.h"
#include "app/model/dock_tree.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/focus_list.h"
#include "app/testing/shell_app.h"

namespace vexa::app {
namespace {

using testing::char_key;

class FontZoomTest : public testing::ShellApp {
 protected:
  FontZoomTest() : ShellApp(true, std::make_shared<RecordingBrowserPlatform>()) {}
  // Ctrl++ (Ctrl+Shift+= on most layouts).
  void zoom_in() { chord(modifier::ctrl | modifier::shift, char_key("+", KeyCode::Equal)); }
  void zoom_out() { chord(modifier::ctrl, char_key("-", KeyCode::Minus)); }
  void reset() { chord(modifier::ctrl, char_key("0", KeyCode::Digit0)); }
  std::uint16_t columns() { return active().terminal->size().columns; }
  // Two fingers down around the point, the pinch's records (one per spread step) and its end.
  void pinch(PointPx at, const std::vector<double>& steps) {
    for (const auto& [id, dx] : {std::pair<std::uint64_t, double>{3, -20.0}, {4, 20.0}}) {
      PointerEvent down;
      down.position = PointPx{at.x + dx, at.y};
      down.source = {PointerDevice::Touch, id};
      down.kind = PointerKind::LeftButton;
      down.primary = id == 3;
      app_->handle_window_event(down);
    }
    app_->handle_window_event(GestureRecord{GestureKind::Zoom, GesturePhase::Began, 0, 0, 0});
    for (const double step : steps) {
      app_->handle_window_event(
          GestureRecord{GestureKind::Zoom, GesturePhase::Changed, 0, 0, step});
    }
    app_->handle_window_event(GestureRecord{GestureKind::Zoom, GesturePhase::Ended, 0, 0, 0});
  }
  static PointPx middle(const render::GridLayout& pane) {
    return {pane.x + pane.width / 2.0, pane.y + pane.height / 2.0};
  }
  Session& session_in(const DockPath& path) {
    DockLeaf* leaf = leaf_at_path(app_->window_state().dock_root, path);
    return leaf->sessions[leaf->active];
  }
  RecordingBrowserPlatform& browser() {
    return static_cast<RecordingBrowserPlatform&>(
        *static_cast<BrowserPlatformServices*>(platform_)->browser);
  }
  // The recording backend's pixels a point.
  static constexpr float kPoint = 4.0f / 3.0f;
};

TEST_F(FontZoomTest, ZoomKeysResizeTheGridAndTheShellHearsOfIt) {
  const float base = active().font_size;
  const std::uint16_t before = columns();
  zoom_in();
  zoom_in();
  EXPECT_FLOAT_EQ(active().font_size, base + 2.0f * kPoint);
  EXPECT_LT(columns(), before);
  EXPECT_EQ(active().pane_layout.columns, columns());
  const auto told = shells_[0].resize.try_changed();
  ASSERT_TRUE(told.has_value());
  EXPECT_EQ(told->columns, columns());
  EXPECT_EQ(shells_[0].typed(), "") << "the keys reach no shell";
  reset();
  EXPECT_FLOAT_EQ(active().font_size, base);
  EXPECT_EQ(columns(), before);
}

TEST_F(FontZoomTest, TheSizeStaysWithinItsLimits) {
  for (int i = 0; i < 40; ++i) zoom_in();
  EXPECT_FLOAT_EQ(active().font_size, 40.0f * kPoint);
  for (int i = 0; i < 60; ++i) zoom_out();
  EXPECT_FLOAT_EQ(active().font_size, 10.0f * kPoint);
  EXPECT_FALSE(app_->set_session_font_size(10.0f * kPoint + 0.001f)) << "too small a change";
}

// Ctrl with the wheel: 60 pixels a point, fractions kept across samples; Alt stops it.
TEST_F(FontZoomTest, CtrlWheelZooms) {
  const float base = active().font_size;
  modifiers(modifier::ctrl);
  EXPECT_FALSE(app_->wheel_zoom({WheelUnit::Pixels, 0, 40}));
  EXPECT_TRUE(app_->wheel_zoom({WheelUnit::Pixels, 0, 40}));
  EXPECT_FLOAT_EQ(active().font_size, base + kPoint);
  EXPECT_TRUE(app_->wheel_zoom({WheelUnit::Steps, 0, -1}));
  EXPECT_FLOAT_EQ(active().font_size, base);
  modifiers(modifier::ctrl | modifier::alt);
  EXPECT_FALSE(app_->wheel_zoom({WheelUnit::Steps, 0, 1}));
}

// A pinch zooms the pane under the fingers, which takes the focus: a terminal's font by the
// spread's ratio within the zoom limits, a browser pane's page through its host.
TEST_F(FontZoomTest, APinchZoomsThePaneUnderTheFingers) {
  app_->new_tab_command();
  ASSERT_TRUE(app_->drop_tab(
      active().id, {DockPath{}, true, SplitSide::Right, 0, {}, std::nullopt, std::nullopt}));
  ASSERT_EQ(app_->window_state().focused_path, DockPath{1});
  const float base = session_in({0}).font_size;
  pinch(middle(session_in({0}).pane_layout), {0.25, 0.2});
  EXPECT_EQ(app_->window_state().focused_path, DockPath{0}) << "the pane under the fingers";
  EXPECT_FLOAT_EQ(session_in({0}).font_size, base * 1.5f);
  EXPECT_FLOAT_EQ(session_in({1}).font_size, base) << "the other pane keeps its size";
  pinch(middle(session_in({0}).pane_layout), {-0.25});
  EXPECT_FLOAT_EQ(session_in({0}).font_size, base * 1.125f);
  pinch(middle(session_in({0}).pane_layout), {9.0});
  EXPECT_FLOAT_EQ(session_in({0}).font_size, 40.0f * kPoint) << "the zoom's limit";
  pinch(middle(session_in({0}).pane_layout), {-0.5});
  EXPECT_FLOAT_EQ(session_in({0}).font_size, 20.0f * kPoint) << "nothing past the limit was kept";

  app_->focus_session({1}, 0);
  app_->open_browser_tab("about:blank");
  ASSERT_EQ(session_in({1}).kind, SessionKind::Browser);
  app_->focus_session({0}, 0);
  pinch(middle(session_in({1}).pane_layout), {0.25});
  EXPECT_EQ(app_->window_state().focused_path, DockPath{1});
  ASSERT_EQ(browser().sent.size(), 1u);
  EXPECT_DOUBLE_EQ(std::get<browser_command::ZoomBy>(browser().sent[0]).delta, 0.25);
  EXPECT_FLOAT_EQ(session_in({0}).font_size, 20.0f * kPoint);
}

// A pinch's rules, over the one terminal: phones absorb the spread it takes to pass 4 %, the
// desktop nothing; a pinch that ends within 4 % of the configured size goes back to it.
TEST_F(FontZoomTest, APinchPassesItsThresholdAndSnapsToTheConfiguredSize) {
  struct Case {
    const char* name;
    bool desktop;
    std::vector<double> steps;
    float ratio;  // of the configured size, once the pinch ended
  };
  const Case cases[] = {
      {"the desktop zooms from the first step", true, {0.1}, 1.1f},
      {"ends 3 % above: back to the configured size", true, {0.03}, 1.0f},
      {"ends 2.3 % above after a wider spread: back", true, {0.1, -0.07}, 1.0f},
      {"ends 3.5 % below: back", true, {-0.035}, 1.0f},
      {"ends 5 % above: kept", true, {0.05}, 1.05f},
      {"ends 6 % below: kept", true, {-0.06}, 0.94f},
      {"a phone: short of the threshold, nothing", false, {0.02, 0.01}, 1.0f},
      {"a phone: what passed the threshold is absorbed", false, {0.03, 0.2}, 1.0f},
      {"a phone: then it zooms", false, {0.03, 0.2, 0.1}, 1.1f},
  };
  const float base = active().font_size;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_->window_state().desktop_mode = c.desktop;
    app_->reset_session_zoom();
    ASSERT_FLOAT_EQ(active().font_size, base);
    pinch(middle(active().pane_layout), c.steps);
    EXPECT_NEAR(active().font_size, base * c.ratio, 1e-3);
  }
}

// Over a browser pane each step of the page's zoom level is at most a quarter either way, and a
// phone absorbs the first 4 % of spread.
TEST_F(FontZoomTest, APinchStepsAPagesZoomByAtMostAQuarter) {
  app_->open_browser_tab("about:blank");
  ASSERT_EQ(active().kind, SessionKind::Browser);
  struct Case {
    const char* name;
    bool desktop;
    std::vector<double> steps;
    std::vector<double> sent;
  };
  const Case cases[] = {
      {"the desktop, each step clamped", true, {0.5, -0.1, -0.4}, {0.25, -0.1, -0.25}},
      {"a phone, short of the threshold", false, {0.02, -0.01, 0.01}, {}},
      {"a phone, past it", false, {0.02, 0.03, 0.1, 0.3}, {0.1, 0.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_->window_state().desktop_mode = c.desktop;
    browser().sent.clear();
    pinch(middle(active().pane_layout), c.steps);
    std::vector<double> sent;
    for (const auto& command : browser().sent)
      sent.push_back(std::get<browser_command::ZoomBy>(command).delta);
    EXPECT_EQ(sent, c.sent);
  }
}

// The palette's zoom commands do what their keys do.
TEST_F(FontZoomTest, ThePalettesZoomCommandsZoom) {
  const float base = active().font_size;
  const auto run = [&](std::string title) {
    chord(modifier::ctrl | modifier::shift, char_key("P", KeyCode::KeyP));
    app_->on_text_input({TextInput::Commit{std::move(title)}});
    press(testing::named_key(NamedKey::Enter, KeyCode::Enter));
    EXPECT_FALSE(app_->focus_list().is_open());
  };
  run("Zoom In");
  EXPECT_FLOAT_EQ(active().font_size, base + kPoint);
  run("Zoom Out");
  run("Zoom Out");
  EXPECT_FLOAT_EQ(active().font_size, base - kPoint);
  run("Zoom Reset");
  EXPECT_FLOAT_EQ(active().font_size, base);
}

}  // namespace
}  // namespace vexa::app
