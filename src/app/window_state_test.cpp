#include "app/model/window_state.h"

#include <gtest/gtest.h>

#include "app/dock/dock_surgery.h"
#include "app/fakes/fake_ui_waker.h"
#include "app/model/app_event.h"
#include "app/model/dock_test_util.h"
#include "base/fake_time_source.h"
#include "render/testing/recording_backend.h"

namespace vexa::app {
namespace {

using namespace dock_testing;

// ([1 2 3*] | [4*])
WindowState two_docks() {
  WindowState state;
  state.dock_root = side_by_side(leaf({1, 2, 3}, 2), leaf({4}));
  state.focused_path = {0};
  return state;
}

TEST(WindowState, ActiveSessionIsTheFocusedLeafsActiveTab) {
  WindowState state = two_docks();
  EXPECT_EQ(state.active_session().id, SessionId{3});
  state.focused_path = {1};
  EXPECT_EQ(state.active_session().id, SessionId{4});
  state.active_session_mut().display_title = "four";
  EXPECT_EQ(state.focused_leaf().sessions[0].display_title, "four");
}

TEST(WindowState, AScopeFollowsItsSessionAndLapsesWhenItCloses) {
  WindowState state = two_docks();
  {
    auto scope = state.scope_session({0}, SessionId{1}, 0);
    EXPECT_EQ(state.active_session().id, SessionId{1});
    // Moved to the other dock: still the scoped session.
    ASSERT_TRUE(move_session(state.dock_root, {0}, 0, {1}, 1).has_value());
    EXPECT_EQ(state.active_session().id, SessionId{1});
    // Closed: the focused leaf's active session answers.
    DockLeaf& right = *leaf_at_path(state.dock_root, {1});
    (void)remove_session_at(right, 1);
    EXPECT_EQ(state.active_session().id, SessionId{3});
  }
  EXPECT_FALSE(state.scoped_session.has_value());
}

TEST(WindowState, AScopeWhosePlaceHoldsAnotherSessionSearchesById) {
  WindowState state = two_docks();
  auto scope = state.scope_session({0}, SessionId{4}, 0);  // index 0 of [0] is session 1
  EXPECT_EQ(state.active_session().id, SessionId{4});
}

TEST(WindowState, ScopesNest) {
  WindowState state = two_docks();
  {
    auto outer = state.scope_session({1}, SessionId{4}, 0);
    {
      auto inner = state.scope_session({0}, SessionId{2}, 1);
      EXPECT_EQ(state.active_session().id, SessionId{2});
    }
    EXPECT_EQ(state.active_session().id, SessionId{4});
  }
  EXPECT_EQ(state.active_session().id, SessionId{3});
}

TEST(WindowStateDeathTest, LookupsThatCannotResolveStop) {
  WindowState on_split = two_docks();
  on_split.focused_path = {};
  EXPECT_DEATH((void)on_split.focused_leaf(), "^focused dock path missing\n$");
  WindowState past_leaf = two_docks();
  past_leaf.focused_path = {0, 1};
  EXPECT_DEATH((void)past_leaf.active_session(), "^focused dock path missing\n$");
  WindowState empty;
  EXPECT_DEATH((void)empty.active_session(), "^active dock session missing\n$");
}

struct RendererFixture {
  render::testing::RecordingBackend* backend = nullptr;
  std::unique_ptr<render::Renderer> renderer;
  RendererFixture() {
    auto owned = std::make_unique<render::testing::RecordingBackend>();
    backend = owned.get();
    renderer = std::make_unique<render::Renderer>(
        std::move(owned), 800, 600, 1.0,
        base::clock_new(std::make_shared<base::FakeTimeSource>()),
        render::build_ui_palette(render::AppearanceSettings::defaults(true), true));
    backend->clear_log();
  }
};

TEST(WindowState, SurfaceResizesOnlyWithASizeAndNoHold) {
  RendererFixture f;
  WindowState state;
  state.client_width = 0;
  state.client_height = 600;
  state.resize_surface(*f.renderer);
  state.client_width = 800;
  state.resize_hold = true;
  state.resize_surface(*f.renderer);
  EXPECT_TRUE(f.backend->log.empty());
  state.resize_hold = false;
  state.resize_surface(*f.renderer);
  EXPECT_EQ(f.backend->log_text(), "resize_surface 800x600\n");
}

TEST(WindowState, ALostSurfaceThatCannotBeRebuiltQuitsOnlyInDesktopMode) {
  RendererFixture f;
  AppEventSender sender(std::make_shared<FakeUiWaker>());
  WindowState state;
  EXPECT_TRUE(state.recreate_surface(*f.renderer, sender));
  f.backend->recreate_answer = false;
  EXPECT_FALSE(state.recreate_surface(*f.renderer, sender));
  EXPECT_TRUE(drain_app_events(sender).empty());

  f.backend->recreate_answer = std::unexpected(std::string("device removed"));
  state.desktop_mode = false;
  EXPECT_FALSE(state.recreate_surface(*f.renderer, sender));
  EXPECT_TRUE(drain_app_events(sender).empty());
  state.desktop_mode = true;
  EXPECT_FALSE(state.recreate_surface(*f.renderer, sender));
  const auto events = drain_app_events(sender);
  ASSERT_EQ(events.size(), 1u);
  const auto* quit = std::get_if<AppEvent::Quit>(&events[0].value);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->reason, QuitReason::SurfaceLost);
}

TEST(WindowState, TerminalPointerShapesMapToCursorCodes) {
  const struct {
    std::optional<uint8_t> shape;
    uint8_t cursor;
  } cases[] = {{std::nullopt, 0}, {0, 0}, {1, 1}, {16, 16}, {17, 31}, {20, 18}, {24, 19},
               {28, 25}, {29, 26}, {31, 28}, {32, 32}, {33, 33}, {34, 0}, {255, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(cursor_for_terminal_shape(c.shape), c.cursor) << int(c.shape.value_or(99));
  }
}

}  // namespace
}  // namespace vexa::app
