// Docking through the App over fake shells and a recording renderer: tabs dragged along a
// strip, onto another dock and onto a dock's edge, dividers dragged, focus handed over once,
// the window's edges, and the pinned-only view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/app_core.h"
#include "app/dock/docking_state.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/input/key_stages.h"
#include "app/model/dock_test_util.h"
#include "app/model/page_record.h"
#include "app/model/session.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/close_prompts.h"
#include "app/pages/focus_list.h"
#include "app/pages/menu_model.h"
#include "app/pages/touch_key_bar.h"
#include "base/fake_time_source.h"
#include "render/testing/recording_backend.h"

namespace vexa::app {
namespace {

using dock_testing::describe;

// The parts streamed into one text.
template <class... T>
std::string cat(const T&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

class DockingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto platform = std::make_unique<FakePlatformServices>();
    serve_fake_shells(*platform, shells_);
    platform_ = platform.get();
    window_->size = {800, 600};
    const render::UiPalette palette =
        render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    auto backend = std::make_unique<render::testing::RecordingBackend>();
    backend->log_scenes = false;
    backend_ = backend.get();
    auto renderer = std::make_unique<render::Renderer>(std::move(backend), 800, 600, 1.0,
                                                       base::clock_new(time_), palette);
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    parts.renderer = std::move(renderer);
    parts.palette = palette;
    parts.fonts = FontSizes{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    app_.emplace(std::move(parts));
    app_->window_state().client_width = 800;
    app_->window_state().client_height = 600;
    app_->open_initial_session(fake_shell_request());
    app_->handle_window_event(WindowEvent::Focused{true});
  }

  void open_tab(DockPath dock = {}) {
    LaunchRequest request = fake_shell_request();
    request.dock_target = std::move(dock);
    app_->open_launch(request);
  }
  void paint() { app_->handle_window_event(WindowEvent::Paint{}); }
  void mouse(PointerKind kind, bool up, PointPx at) {
    PointerEvent event;
    event.position = at;
    event.kind = kind;
    event.released = up;
    app_->handle_window_event(event);
  }
  void press(PointPx at) { mouse(PointerKind::LeftButton, false, at); }
  void move(PointPx at) { mouse(PointerKind::Moved, false, at); }
  void release(PointPx at) { mouse(PointerKind::LeftButton, true, at); }
  void finger(PointerKind kind, bool up, PointPx at) {
    PointerEvent event;
    event.position = at;
    event.source = {PointerDevice::Touch, 3};
    event.kind = kind;
    event.released = up;
    app_->handle_window_event(event);
  }
  // Press, a step past the drag threshold, the way there, and (unless held) the release.
  void drag(PointPx from, PointPx to, bool hold = false) {
    paint();
    press(from);
    move({from.x + 10, from.y + 10});
    move(to);
    if (!hold) release(to);
  }
  const DockNode& root() { return app_->window_state().dock_root; }
  std::string tree() { return describe(root()); }
  // The centre of tab `index` of the strip of layout entry `dock`.
  PointPx tab(std::size_t dock, std::uint64_t index) {
    paint();
    for (const render::TabBarTab& t : app_->tab_layouts().at(dock).second.tabs) {
      if (t.slot == index) return {t.rect.x + t.rect.width / 2.0, t.rect.y + t.rect.height / 2.0};
    }
    ADD_FAILURE() << "no tab " << index;
    return {};
  }
  static PointPx button_centre(const PixelRect& r) {
    return {r.x + r.width / 2.0, r.y + r.height / 2.0};
  }
  std::optional<KeyStage> key(NamedKey named) {
    const std::optional<KeyStage> stage = app_->route_key(testing::named_key(named));
    app_->route_key(testing::released(testing::named_key(named)));
    return stage;
  }
  // Each shell prints a prompt and a frame takes it in: their sessions have started.
  void start_shells() {
    for (FakeShell& shell : shells_) shell.write("$ ");
    app_->handle_events({AppEvent::RequestFrame{}});
    time_->advance(base::Duration::from_millis(20));
    app_->handle_events({AppEvent::RequestFrame{}});
  }
  // Lets time pass and serves the timers, then draws.
  void wait_ms(std::uint64_t ms) {
    time_->advance(base::Duration::from_millis(ms));
    app_->tick(base::clock_now(app_->clock()));
    paint();
  }
  // The first row of the tooltip on screen, empty when none shows.
  std::string tooltip() {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({0, render::OverlayLayer::Tooltips});
    if (slot == nullptr || !slot->shown() || slot->closing() || !slot->content()) return "";
    std::string text;
    for (const auto& cell : slot->content()->text_rows.at(0)) text += cell.text;
    return text;
  }
  PixelRect dock_rect(std::size_t dock) { return app_->window_state().dock_layout.at(dock).rect; }
  std::uint16_t columns(std::uint64_t id) {
    return find_session_by_id(root(), SessionId{id})->pane_layout.columns;
  }

  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::vector<FakeShell> shells_;
  FakePlatformServices* platform_ = nullptr;
  std::optional<AppCore> app_;
  render::testing::RecordingBackend* backend_ = nullptr;
};

// Session ids of the tabs as the tests open them: the fake shells number from 1.
std::uint64_t id_of(const DockNode& root, std::size_t n) {
  std::vector<std::uint64_t> ids;
  for_each_session(root, [&](const Session& s) { ids.push_back(s.id.value); });
  std::sort(ids.begin(), ids.end());
  return ids.at(n);
}

TEST_F(DockingTest, ATabDroppedOnAnEdgeSplitsAndDroppedBackCollapses) {
  open_tab();
  const std::uint64_t a = id_of(root(), 0);
  const std::uint64_t b = id_of(root(), 1);
  const std::uint16_t wide = columns(a);
  const PixelRect whole = dock_rect(0);
  const PointPx right = button_centre(compass_geometry(whole, 1.0).right);
  drag(tab(0, 1), right, true);
  const TabDropPreview& preview = app_->tab_drop_preview();
  ASSERT_TRUE(preview.target.has_value());
  EXPECT_TRUE(preview.split);
  EXPECT_EQ(preview.side, SplitSide::Right);
  EXPECT_EQ(preview.zones.count, 4u) << "no centre over the tab's own dock";
  EXPECT_EQ(preview.preview, drop_preview_rect(whole, DropZone::Right, 1.0));
  ASSERT_TRUE(app_->renderer()->drag_indicator().has_value());
  release(right);

  EXPECT_EQ(tree(), cat("([", a, "*] | [", b, "*])"));
  EXPECT_EQ(app_->window_state().focused_path, (DockPath{1}));
  EXPECT_FALSE(app_->tab_drop_preview().target.has_value());
  EXPECT_LT(columns(a), wide);
  EXPECT_LT(columns(b), wide);
  EXPECT_EQ(dock_rect(1).x, 400u) << "the seam in the middle";

  // Back onto the first dock's body: the emptied dock goes and both shells live on.
  const PixelRect left = dock_rect(0);
  drag(tab(1, 0), {left.x + left.width / 2.0, left.y + left.height / 2.0});
  EXPECT_EQ(tree(), cat("[", a, " ", b, "*]"));
  EXPECT_EQ(columns(b), wide);
  EXPECT_EQ(count_sessions(root()), 2u);
}

TEST_F(DockingTest, TabsReorderMoveBetweenStripsAndADropInPlaceChangesNothing) {
  open_tab();
  open_tab();
  app_->focus_session({}, 1);
  const std::string ids = tree();
  drag(tab(0, 1), tab(0, 1));
  EXPECT_EQ(tree(), ids) << "a drop where it started";
  drag(tab(0, 0), {tab(0, 2).x + 40, tab(0, 2).y});
  const std::uint64_t first = id_of(root(), 0);
  EXPECT_EQ(leaf_at_path(root(), {})->sessions.back().id.value, first) << tree();
  EXPECT_EQ(leaf_at_path(root(), {})->active, 2u);

  // Split, then drag from one strip into the other's.
  const PixelRect whole = dock_rect(0);
  drag(tab(0, 2), button_centre(compass_geometry(whole, 1.0).left));
  ASSERT_EQ(app_->window_state().dock_layout.size(), 2u) << tree();
  paint();
  drag(tab(1, 1), {tab(0, 0).x - 10, tab(0, 0).y});
  ASSERT_EQ(app_->window_state().dock_layout.size(), 2u) << tree();
  EXPECT_EQ(leaf_at_path(root(), {0})->sessions.size(), 2u) << tree();
  EXPECT_EQ(leaf_at_path(root(), {0})->active, 0u) << "inserted before the first tab";
}

TEST_F(DockingTest, SwitchingTabsReportsOneFocusOutAndOneFocusIn) {
  open_tab();
  for (FakeShell& shell : shells_) shell.write("\x1b[?1004h");
  app_->handle_events({AppEvent::RequestFrame{}});
  for (FakeShell& shell : shells_) shell.typed();
  paint();
  press(tab(0, 0));
  release(tab(0, 0));
  EXPECT_EQ(shells_.at(1).typed(), "\x1b[O");
  EXPECT_EQ(shells_.at(0).typed(), "\x1b[I");
  EXPECT_FALSE(platform_->toast_removals.empty()) << "the desktop's notices of the tab go";
}

// A program that asked for focus reports hears that it lost the keyboard when a new tab takes it,
// and that it has it again when closing that tab shows it once more.
TEST_F(DockingTest, ANewTabTakesTheFocusReportAndClosingItGivesItBack) {
  shells_.at(0).write("\x1b[?1004h");
  app_->handle_events({AppEvent::RequestFrame{}});
  (void)shells_.at(0).typed();
  open_tab();
  ASSERT_EQ(shells_.size(), 2u);
  EXPECT_EQ(shells_.at(0).typed(), "\x1b[O");
  ASSERT_TRUE(app_->close_tab({}, 1));
  EXPECT_EQ(shells_.at(0).typed(), "\x1b[I");
}

// The tab menu's moves: each enabled where its tab can go that way, each moving it there, and the
// keys of the entries that have a shortcut shown beside them.
TEST_F(DockingTest, TheTabMenuMovesATabLeftRightToTheStartAndToTheEnd) {
  open_tab();
  open_tab();
  const auto at = [&](std::size_t i) { return leaf_at_path(root(), {})->sessions.at(i).id.value; };
  const std::uint64_t first = at(0);
  const auto entry = [&](std::size_t tab, std::string_view label) -> const MenuItem* {
    if (!app_->open_tab_menu({}, tab, 10, 10)) return nullptr;
    const auto& items = app_->menu()->items;
    const auto at = std::ranges::find_if(items, [&](const MenuItem& i) { return i.label == label; });
    return at == items.end() ? nullptr : &*at;
  };
  const auto run = [&](std::size_t tab, std::string_view label) {
    const MenuItem* item = entry(tab, label);
    if (item == nullptr || !item->enabled) return false;
    return app_->activate_menu_item(static_cast<std::size_t>(item - app_->menu()->items.data()));
  };
  for (std::string_view label : {"Move Left", "Move to Start"}) {
    ASSERT_NE(entry(0, label), nullptr) << label;
    EXPECT_FALSE(entry(0, label)->enabled) << label;
  }
  EXPECT_TRUE(run(0, "Move Right"));
  EXPECT_EQ(at(1), first);
  EXPECT_TRUE(run(1, "Move to End"));
  EXPECT_EQ(at(2), first);
  EXPECT_FALSE(entry(2, "Move Right")->enabled);
  EXPECT_TRUE(run(2, "Move Left"));
  EXPECT_EQ(at(1), first);
  EXPECT_TRUE(run(1, "Move to Start"));
  EXPECT_EQ(at(0), first);
  EXPECT_EQ(entry(0, "Close")->shortcut, app_->shortcut_label(CommandId::TabClose));
  EXPECT_TRUE(entry(0, "Close")->shortcut.has_value());
  EXPECT_EQ(entry(0, "Find")->shortcut, app_->shortcut_label(CommandId::SearchFind));
}

// Info opens the tab's details page (what it is and its status); the touch layout of the menu
// has it too, and the finger mode, whose entry names what choosing it switches to.
TEST_F(DockingTest, TheTabMenuShowsTheDetailsAndInTouchTheFingerMode) {
  const auto labels = [&] {
    std::vector<std::string> out;
    if (!app_->open_tab_menu({}, 0, 10, 10)) return out;
    for (const MenuItem& item : app_->menu()->items) out.push_back(item.label);
    app_->close_dialog();
    return out;
  };
  const auto has = [](const std::vector<std::string>& all, std::string_view label) {
    return std::ranges::find(all, label) != all.end();
  };
  const std::vector<std::string> desktop = labels();
  EXPECT_TRUE(has(desktop, "Info"));
  EXPECT_FALSE(has(desktop, "Finger as mouse")) << "the mouse layout has no finger";

  const SessionId id = app_->window_state().active_session().id;
  ASSERT_TRUE(app_->run_tab_menu({id, TabMenuCommand::Info}));
  ASSERT_NE(app_->current_page(), nullptr);
  const std::vector<FormField> fields = app_->current_page()->page->form_fields();
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].label, "Type");
  EXPECT_EQ(fields[0].value, "Terminal");
  EXPECT_EQ(fields[1].label, "Status");
  ASSERT_TRUE(app_->page_navigate_back());

  app_->window_state().desktop_mode = false;
  const std::vector<std::string> touch = labels();
  EXPECT_TRUE(has(touch, "Info"));
  ASSERT_TRUE(has(touch, "Finger as mouse"));
  ASSERT_TRUE(app_->run_tab_menu({id, TabMenuCommand::FingerMode}));
  EXPECT_TRUE(app_->key_bar().finger_mouse());
  EXPECT_TRUE(has(labels(), "Finger as touch"));
}

// The finger mode is each tab's own: a tab's menu names and switches the mode of its tab, not
// of the active one.
TEST_F(DockingTest, TheFingerModeEntryOfATabsMenuIsThatTabs) {
  open_tab();
  app_->window_state().desktop_mode = false;
  const auto tab = [&](std::size_t index) -> Session& {
    return app_->window_state().dock_root.leaf()->sessions[index];
  };
  const auto finger_entry = [&](std::size_t index) -> std::optional<std::string> {
    if (!app_->open_tab_menu({}, index, 10, 10)) return std::nullopt;
    std::optional<std::string> label;
    for (const MenuItem& item : app_->menu()->items) {
      if (item.label == "Finger as mouse" || item.label == "Finger as touch") label = item.label;
    }
    app_->close_dialog();
    return label;
  };
  // The active tab (the second) has its finger as the mouse; the first's is touch.
  ASSERT_EQ(app_->window_state().dock_root.leaf()->active, 1u);
  ASSERT_TRUE(app_->run_tab_menu({tab(1).id, TabMenuCommand::FingerMode}));
  ASSERT_TRUE(tab(1).finger_mouse);
  EXPECT_EQ(finger_entry(0), "Finger as mouse");
  EXPECT_EQ(finger_entry(1), "Finger as touch");

  // The first tab's entry, chosen from the second, switches the first.
  ASSERT_TRUE(app_->run_tab_menu({tab(0).id, TabMenuCommand::FingerMode}));
  EXPECT_TRUE(tab(0).finger_mouse);
  EXPECT_TRUE(tab(1).finger_mouse) << "the other tab keeps its mode";
  EXPECT_EQ(finger_entry(0), "Finger as touch");
}

TEST_F(DockingTest, DividersDragWithTheirCursorAndBadPointersStayInRange) {
  open_tab();
  ASSERT_TRUE(app_->drop_tab(SessionId{id_of(root(), 1)},
                             {DockPath{}, true, SplitSide::Right, 0, {}, std::nullopt, std::nullopt}));
  const std::uint64_t a = id_of(root(), 0);
  const std::uint16_t before = columns(a);
  const double seam = dock_rect(1).x;
  const double mid = dock_rect(0).y + dock_rect(0).height / 2.0;
  paint();
  move({seam, mid});
  EXPECT_EQ(window_->cursor, static_cast<std::uint8_t>(CursorShape::Divider));
  press({seam, mid});
  move({seam + 100, mid});
  release({seam + 100, mid});
  EXPECT_GT(columns(a), before);
  EXPECT_EQ(dock_rect(1).x, 500u);
  start_shells();
  move({seam + 100, mid});
  EXPECT_EQ(window_->cursor, 0) << "not hovered again until the pointer moves away and back";

  EXPECT_TRUE(app_->resize_split({}, std::nanf(""), std::nanf("")));
  EXPECT_FLOAT_EQ(root().split()->ratio, 0.5f);
  EXPECT_TRUE(app_->resize_split({}, 1e9f, 0));
  EXPECT_FLOAT_EQ(root().split()->ratio, 1.0f - 4.0f / 800.0f);
  EXPECT_FALSE(app_->resize_split({0}, 10, 10)) << "a leaf has no seam";
}

// A divider held when the window loses the focus is let go: the pointer moving on with the
// button still down drags it no further.
TEST_F(DockingTest, FocusLossEndsADividerDrag) {
  open_tab();
  ASSERT_TRUE(app_->drop_tab(SessionId{id_of(root(), 1)},
                             {DockPath{}, true, SplitSide::Right, 0, {}, std::nullopt, std::nullopt}));
  const double seam = dock_rect(1).x;
  const double mid = dock_rect(0).y + dock_rect(0).height / 2.0;
  paint();
  press({seam, mid});
  move({seam + 100, mid});
  paint();
  app_->handle_window_event(WindowEvent::Focused{false});
  EXPECT_TRUE(std::holds_alternative<std::monostate>(app_->dock_gesture()));
  const float ratio = root().split()->ratio;
  app_->handle_window_event(WindowEvent::Focused{true});
  move({seam + 200, mid});
  release({seam + 200, mid});
  paint();
  EXPECT_FLOAT_EQ(root().split()->ratio, ratio);
}

TEST_F(DockingTest, APaneWhoseProgramHasNotStartedShowsTheBusyArrow) {
  paint();
  const PixelRect r = dock_rect(0);
  move({r.x + r.width / 2.0, r.y + r.height / 2.0});
  EXPECT_EQ(window_->cursor, static_cast<std::uint8_t>(CursorShape::BusyArrow));
  start_shells();
  EXPECT_EQ(window_->cursor, 0) << "the first output takes the busy arrow away";
}

TEST_F(DockingTest, TooltipsShowAfterTheRestAndHideByTheirLength) {
  open_tab();
  paint();
  const render::TabBarLayout strip = app_->tab_layouts().at(0).second;
  std::optional<PixelRect> close;
  for (const render::TabBarTab& t : strip.tabs) {
    if (t.close) close = t.close;
  }
  ASSERT_TRUE(close.has_value());
  move({close->x + close->width / 2.0, close->y + close->height / 2.0});
  wait_ms(400);
  EXPECT_EQ(tooltip(), "");
  wait_ms(200);
  EXPECT_EQ(tooltip().substr(0, 9), "Close tab");
  wait_ms(8000);
  EXPECT_EQ(tooltip(), "") << "hidden after its time";
  wait_ms(1000);
  EXPECT_EQ(tooltip(), "") << "and not shown again while the pointer stays";

  ASSERT_TRUE(strip.new_tab.has_value());
  const PixelRect plus = *strip.new_tab;
  move({plus.x + plus.width / 2.0, plus.y + plus.height / 2.0});
  wait_ms(600);
  EXPECT_EQ(tooltip().substr(0, 7), "New tab");
  press({plus.x + plus.width / 2.0, plus.y + plus.height / 2.0});
  paint();
  EXPECT_EQ(tooltip(), "") << "a press takes the tooltip away";
}

// A closed tab's glyphs are dropped once its text layer is gone: the trim comes after the
// frame's release of the layer, once per close.
TEST_F(DockingTest, AClosedTabsTextCachesAreTrimmedAfterItsLayerIsReleased) {
  open_tab();
  paint();
  const auto at = [&](std::string_view call) {
    const auto& log = backend_->log;
    return std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(call); }) -
           log.begin();
  };
  backend_->log.clear();
  paint();
  EXPECT_EQ(at("trim_caches"), static_cast<long>(backend_->log.size())) << "no trim without a close";
  app_->close_tab({}, 1);
  backend_->log.clear();
  paint();
  ASSERT_LT(at("trim_caches"), static_cast<long>(backend_->log.size()));
  EXPECT_LT(at("collect_released"), at("trim_caches"));
  backend_->log.clear();
  paint();
  EXPECT_EQ(at("trim_caches"), static_cast<long>(backend_->log.size()));
}

TEST_F(DockingTest, ClosingTheDraggedTabOrLosingFocusCancelsTheDrag) {
  open_tab();
  open_tab();
  const PixelRect whole = dock_rect(0);
  const PointPx edge = button_centre(compass_geometry(whole, 1.0).right);
  drag(tab(0, 1), edge, true);
  ASSERT_TRUE(app_->tab_drop_preview().target.has_value());
  app_->close_tab({}, 1);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(app_->dock_gesture()));
  release(edge);
  EXPECT_EQ(count_sessions(root()), 2u);
  EXPECT_TRUE(root().is_leaf());

  drag(tab(0, 1), edge, true);
  ASSERT_TRUE(app_->tab_drop_preview().target.has_value());
  app_->handle_window_event(WindowEvent::Focused{false});
  release(edge);
  EXPECT_TRUE(root().is_leaf()) << tree();
  EXPECT_EQ(count_sessions(root()), 2u);
}

TEST_F(DockingTest, TheDraggedTabsGhostFollowsThePointerAndFlipsAtTheEdges) {
  open_tab();
  const auto ghost = [&]() -> const render::OverlaySlot* {
    paint();
    const render::OverlaySlot* slot = app_->renderer()->overlay_slot({0, kDragGhostLayer});
    return slot != nullptr && slot->shown() && !slot->closing() ? slot : nullptr;
  };
  const PixelRect whole = dock_rect(0);
  const PointPx middle{whole.x + 200.0, whole.y + 200.0};
  drag(tab(0, 1), middle, true);
  const render::OverlaySlot* shown = ghost();
  ASSERT_NE(shown, nullptr);
  const PixelRect plate = app_->tab_layouts().at(0).second.tabs.at(1).rect;
  const std::uint32_t o = std::max<std::uint32_t>(plate.height / 2, 8);
  EXPECT_EQ(shown->content()->rect.x, 200u + o) << "beside and below the pointer";
  EXPECT_EQ(shown->content()->rect.y, 200u + o);
  EXPECT_GE(shown->content()->rect.width, plate.width) << "never narrower than the tab";
  std::string text;
  for (const auto& cell : shown->content()->text_rows.at(0)) text += cell.text;
  const Session* dragged = find_session_by_id(root(), SessionId{id_of(root(), 1)});
  EXPECT_EQ(text.substr(text.find_first_not_of(' ')), session_display_title(*dragged));

  move({795.0, 595.0});
  shown = ghost();
  ASSERT_NE(shown, nullptr);
  EXPECT_LE(shown->content()->rect.x + shown->content()->rect.width, 795u - o + 1) << "flipped left";
  EXPECT_LE(shown->content()->rect.y + shown->content()->rect.height, 595u - o + 1) << "and up";
  release({795.0, 595.0});
  EXPECT_EQ(ghost(), nullptr) << "gone with the drag";
}

TEST_F(DockingTest, ATabHeldAtAScrolledStripsEndScrollsItTwoTabsEvery50Ms) {
  for (int i = 0; i < 60; ++i) open_tab();
  paint();
  const render::TabBarLayout& first = app_->tab_layouts().at(0).second;
  ASSERT_GT(first.max_scroll, 0) << "the strip scrolls";
  ASSERT_EQ(first.scroll, first.max_scroll) << "the new last tab is shown";
  const std::uint16_t tab_columns = first.visible.front().width;
  const std::uint16_t start = first.scroll;
  const render::TabBarTab shown = first.tabs.back();
  const PointPx held{first.rect.x + 10.0, first.rect.y + first.rect.height / 2.0};
  drag({shown.rect.x + shown.rect.width / 2.0, shown.rect.y + shown.rect.height / 2.0}, held, true);
  wait_ms(40);
  EXPECT_EQ(app_->tab_layouts().at(0).second.scroll, start) << "not before 50 ms";
  wait_ms(10);
  EXPECT_EQ(app_->tab_layouts().at(0).second.scroll, start - 2 * tab_columns);
  for (int i = 0; i < 100; ++i) wait_ms(50);
  EXPECT_EQ(app_->tab_layouts().at(0).second.scroll, 0) << "until the first tab shows";
  release(held);
}

TEST_F(DockingTest, WindowEdgesResizeUnlessMaximised) {
  window_->maximized = false;
  paint();
  struct Case {
    float x, y;
    std::uint8_t edge;
  } cases[] = {
      {2, 2, 3}, {400, 2, 1}, {797, 2, 2}, {2, 300, 7}, {797, 300, 0},
      {2, 597, 6}, {400, 597, 4}, {797, 597, 5}, {400, 300, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(app_->window_edge_at(c.x, c.y), c.edge) << c.x << "," << c.y;
  const auto& captions = app_->tab_layouts().at(0).second.captions;
  ASSERT_TRUE(captions[1].has_value());
  EXPECT_EQ(app_->window_edge_at(captions[1]->x + 2.0f, 2), 255) << "over the maximise button";
  move({797, 300});
  EXPECT_EQ(window_->cursor, static_cast<std::uint8_t>(CursorShape::WindowEdge));
  press({797, 300});
  EXPECT_EQ(window_->resize_drags, (std::vector<ResizeEdge>{ResizeEdge::East}));
  window_->maximized = true;
  EXPECT_EQ(app_->window_edge_at(2, 2), 255);
}

TEST_F(DockingTest, MovingAndClosingTabsByTheMenusRules) {
  open_tab();
  open_tab();
  const std::uint64_t a = id_of(root(), 0), b = id_of(root(), 1), c = id_of(root(), 2);
  EXPECT_FALSE(app_->move_session_to({}, 0, 1)) << "the same place";
  EXPECT_TRUE(app_->move_session_to({}, 0, 2));
  EXPECT_EQ(tree(), cat("[", b, " ", a, "* ", c, "]"));
  EXPECT_TRUE(app_->move_session_to({}, 1, 3));
  EXPECT_EQ(leaf_at_path(root(), {})->sessions.back().id.value, a);

  const auto others = app_->tabs_to_close({}, 1, CloseScope::Others);
  ASSERT_TRUE(others.has_value());
  EXPECT_EQ(others->sessions, (std::vector<SessionId>{SessionId{b}, SessionId{a}}));
  EXPECT_EQ(others->ssh, 0u);
  EXPECT_EQ(app_->tabs_to_close({}, 2, CloseScope::ToTheRight), std::nullopt);
  EXPECT_EQ(app_->tabs_to_close({}, 0, CloseScope::ToTheRight)->sessions.size(), 2u);
  EXPECT_EQ(app_->tabs_to_close({1}, 0, CloseScope::Others), std::nullopt);
}

TEST_F(DockingTest, ThePinnedViewHidesTheRestAndRestoresTheLayoutWithItsRatios) {
  open_tab();
  open_tab({});
  const std::uint64_t a = id_of(root(), 0), b = id_of(root(), 1), c = id_of(root(), 2);
  // (A B | C), C focused: pin only C.
  ASSERT_TRUE(app_->drop_tab(SessionId{c}, {DockPath{}, true, SplitSide::Right, 0, {}, {}, {}}));
  EXPECT_TRUE(app_->pin_only(SessionId{c}));
  EXPECT_TRUE(app_->pinned_view_on());
  EXPECT_EQ(tree(), cat("[", c, "* ", a, " ", b, "]"));
  EXPECT_TRUE(find_session_by_id(root(), SessionId{a})->hidden);
  EXPECT_FALSE(find_session_by_id(root(), SessionId{c})->hidden);
  paint();
  EXPECT_EQ(app_->tab_layouts().at(0).second.tabs.size(), 1u) << "hidden tabs are not drawn";

  // Pin A too: both halves hold pins, the split comes back; its dragged ratio survives.
  EXPECT_TRUE(app_->toggle_pin_in_view(SessionId{a}));
  ASSERT_FALSE(root().is_leaf()) << tree();
  EXPECT_TRUE(app_->resize_split({}, 600, 100));
  EXPECT_TRUE(app_->toggle_pinned_only());
  EXPECT_FALSE(app_->pinned_view_on());
  EXPECT_EQ(tree(), cat("([", a, "* ", b, "] | [", c, "*])"));
  EXPECT_FLOAT_EQ(root().split()->ratio, 0.75f);
  bool hidden = false, pinned = false;
  for_each_session(root(), [&](const Session& s) {
    hidden |= s.hidden;
    pinned |= s.pinned;
  });
  EXPECT_FALSE(hidden);
  EXPECT_FALSE(pinned);

  // Entering again with nothing pinned brings back the remembered pins.
  EXPECT_TRUE(app_->show_pinned_only());
  EXPECT_FALSE(root().is_leaf());
  EXPECT_TRUE(find_session_by_id(root(), SessionId{b})->hidden);
  EXPECT_EQ(find_session_by_id(root(), SessionId{b})->list_number, 2u);
  // Unpinning both leaves the view.
  EXPECT_TRUE(app_->toggle_pin_in_view(SessionId{a}));
  EXPECT_TRUE(app_->toggle_pin_in_view(SessionId{c}));
  EXPECT_FALSE(app_->pinned_view_on());
  EXPECT_EQ(count_sessions(root()), 3u);
}

// A dock renamed from the session list while the pinned-only view is on keeps its name when
// the whole tree comes back.
TEST_F(DockingTest, ADockRenamedInThePinnedViewKeepsItsNameInTheWholeTree) {
  open_tab();
  open_tab({});
  const std::uint64_t a = id_of(root(), 0), c = id_of(root(), 2);
  ASSERT_TRUE(app_->drop_tab(SessionId{c}, {DockPath{}, true, SplitSide::Right, 0, {}, {}, {}}));
  ASSERT_TRUE(app_->pin_only(SessionId{c}));
  ASSERT_TRUE(app_->toggle_pin_in_view(SessionId{a}));
  ASSERT_FALSE(root().is_leaf()) << tree();
  ASSERT_TRUE(app_->focus_list().open(FocusListMode::Sessions));
  ASSERT_TRUE(app_->focus_list().begin_rename({FocusRow::Kind::Dock, 1}));
  app_->on_text_input({TextInput::Commit{"logs"}});
  ASSERT_TRUE(app_->focus_list().finish_rename(true));
  EXPECT_EQ(root().split()->second->leaf()->name, "logs");
  ASSERT_TRUE(app_->show_all_sessions());
  ASSERT_FALSE(root().is_leaf()) << tree();
  EXPECT_EQ(root().split()->second->leaf()->name, "logs");
  EXPECT_EQ(root().split()->first->leaf()->name, std::nullopt);
}

TEST_F(DockingTest, ThePinnedViewNeedsTwoSessions) {
  EXPECT_FALSE(app_->show_pinned_only());
  EXPECT_FALSE(app_->pin_only(app_->window_state().active_session().id));
  EXPECT_FALSE(app_->show_all_sessions());
}

// A split root in a window that draws its own frame keeps its docks at the window's top, with
// no band above their strips: the top docks' strips are the caption, where a press moves the
// window and a second one within 500 ms toggles it maximised.
TEST_F(DockingTest, ASplitRootKeepsItsStripsAtTheTopAndTheyMoveTheWindow) {
  open_tab();
  ASSERT_TRUE(app_->drop_tab(SessionId{id_of(root(), 1)},
                             {DockPath{}, true, SplitSide::Right, 0, {}, std::nullopt, std::nullopt}));
  EXPECT_EQ(dock_rect(0).y, 0u);
  EXPECT_EQ(dock_rect(1).y, 0u);
  EXPECT_EQ(dock_rect(0).height, 600u);
  paint();
  const render::TabBarLayout& strip = app_->tab_layouts().at(1).second;
  ASSERT_TRUE(strip.caption);
  ASSERT_TRUE(strip.captions[0].has_value()) << "the top-right strip holds the window buttons";
  EXPECT_EQ(strip.rect.y, 0u);
  const PointPx empty{strip.captions[0]->x - 10.0, strip.rect.y + strip.rect.height / 2.0};
  press(empty);
  release(empty);
  EXPECT_EQ(window_->move_drags, 1);
  EXPECT_TRUE(window_->maximized);
  time_->advance(base::Duration::from_millis(200));
  press(empty);
  release(empty);
  EXPECT_FALSE(window_->maximized) << "a double press toggles maximised";
  EXPECT_EQ(window_->move_drags, 1);
}

// A finger held 400 ms on a tab picks it up: moved past the last tab and lifted, it goes there.
TEST_F(DockingTest, AFingerHeldOnATabDragsIt) {
  open_tab();
  open_tab();
  const std::uint64_t first = id_of(root(), 0);
  const PointPx from = tab(0, 0);
  const PointPx to{tab(0, 2).x + 40, from.y};
  finger(PointerKind::LeftButton, false, from);
  wait_ms(400);
  finger(PointerKind::Moved, false, {from.x + 10, from.y + 10});
  finger(PointerKind::Moved, false, to);
  finger(PointerKind::LeftButton, true, to);
  EXPECT_EQ(leaf_at_path(root(), {})->sessions.back().id.value, first) << tree();
}

// Move from the tab menu: the preview follows the pointer with no button held, the release of
// the click that chose Move drops nothing, the next press arms the move and its release drops
// the tab there; Escape puts it back. In the touch layout a finger does the same: its press
// arms, its drag moves the preview and its lift drops.
TEST_F(DockingTest, MoveFromTheTabMenuFollowsThePointerUntilAPressAndRelease) {
  open_tab();
  const std::uint64_t a = id_of(root(), 0);
  const std::uint64_t b = id_of(root(), 1);
  const PixelRect whole = dock_rect(0);
  const PointPx right = button_centre(compass_geometry(whole, 1.0).right);
  paint();
  ASSERT_TRUE(app_->run_tab_menu({SessionId{b}, TabMenuCommand::Move}));
  move(right);
  ASSERT_TRUE(app_->tab_drop_preview().target.has_value());
  EXPECT_TRUE(app_->tab_drop_preview().split);
  EXPECT_EQ(app_->tab_drop_preview().side, SplitSide::Right);
  release(right);
  EXPECT_EQ(tree(), cat("[", a, " ", b, "*]")) << "the release of the choosing click";
  KeyEvent escape;
  escape.key.value = LogicalKey::Named{NamedKey::Escape};
  escape.key_without_modifiers = escape.key;
  escape.physical_key = KeyCode::Escape;
  EXPECT_EQ(app_->route_key(escape), KeyStage::TabMove);
  EXPECT_FALSE(app_->tab_drop_preview().target.has_value());
  press(right);
  release(right);
  EXPECT_EQ(tree(), cat("[", a, " ", b, "*]")) << "cancelled: a click drops nothing";

  ASSERT_TRUE(app_->run_tab_menu({SessionId{b}, TabMenuCommand::Move}));
  move(right);
  press(right);
  release(right);
  EXPECT_EQ(tree(), cat("([", a, "*] | [", b, "*])"));

  app_->window_state().desktop_mode = false;
  paint();
  const PixelRect left = dock_rect(0);
  const PointPx centre{left.x + left.width / 2.0, left.y + left.height / 2.0};
  ASSERT_TRUE(app_->run_tab_menu({SessionId{b}, TabMenuCommand::Move}));
  finger(PointerKind::LeftButton, false, {centre.x, centre.y - 40});
  finger(PointerKind::Moved, false, centre);
  finger(PointerKind::LeftButton, true, centre);
  EXPECT_EQ(tree(), cat("[", a, " ", b, "*]")) << "back into the first dock's tabs";
}

// Move from the tab menu by keys: the compass over the tab's dock takes the arrows (over its own
// dock there is no centre, so the opposite arrow goes to the other side), Return drops where
// they aim and Escape puts the tab back; none of them reaches the shell.
TEST_F(DockingTest, MoveFromTheTabMenuTakesArrowsReturnAndEscape) {
  open_tab();
  start_shells();
  const std::uint64_t a = id_of(root(), 0);
  const std::uint64_t b = id_of(root(), 1);
  const PixelRect whole = dock_rect(0);
  paint();
  move({whole.x + whole.width / 2.0, whole.y + whole.height / 2.0});
  ASSERT_TRUE(app_->run_tab_menu({SessionId{b}, TabMenuCommand::Move}));
  EXPECT_FALSE(app_->tab_drop_preview().target.has_value()) << "the own dock's centre";
  EXPECT_EQ(app_->tab_drop_preview().zones.count, 4u) << "the compass shows, nothing chosen";
  struct Step {
    NamedKey key;
    SplitSide side;
  } steps[] = {{NamedKey::ArrowRight, SplitSide::Right},
               {NamedKey::ArrowUp, SplitSide::Top},
               {NamedKey::ArrowDown, SplitSide::Bottom},
               {NamedKey::ArrowLeft, SplitSide::Left}};
  for (const Step& step : steps) {
    EXPECT_EQ(key(step.key), KeyStage::TabMove);
    ASSERT_TRUE(app_->tab_drop_preview().target.has_value());
    EXPECT_TRUE(app_->tab_drop_preview().split);
    EXPECT_EQ(app_->tab_drop_preview().side, step.side);
  }
  EXPECT_EQ(key(NamedKey::Escape), KeyStage::TabMove);
  EXPECT_EQ(tree(), cat("[", a, " ", b, "*]")) << "put back";
  EXPECT_EQ(key(NamedKey::ArrowRight), KeyStage::Session) << "no move: the arrow is the shell's";

  ASSERT_TRUE(app_->run_tab_menu({SessionId{b}, TabMenuCommand::Move}));
  key(NamedKey::ArrowRight);
  EXPECT_EQ(key(NamedKey::Enter), KeyStage::TabMove);
  EXPECT_EQ(tree(), cat("([", a, "*] | [", b, "*])"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(app_->dock_gesture()));
  std::string typed;
  for (FakeShell& shell : shells_) typed += shell.typed();
  EXPECT_EQ(typed, "\x1b[C") << "only the free arrow";
}

// A dragged tab shows the compass as soon as it is over a dock's body, before it reaches a
// button: over its own dock four buttons, over another the centre too. The preview follows the
// button under the pointer; away from every button nothing is chosen and a drop moves nothing.
TEST_F(DockingTest, ADraggedTabShowsTheCompassOverADocksBody) {
  open_tab();
  const std::uint64_t a = id_of(root(), 0);
  const std::uint64_t b = id_of(root(), 1);
  const PixelRect whole = dock_rect(0);
  const Compass compass = compass_geometry(whole, 1.0);
  const PointPx corner{whole.x + 20.0, whole.y + whole.height - 20.0};
  const auto shown = [&](std::uint8_t buttons, std::optional<DropZone> chosen) {
    const TabDropPreview& p = app_->tab_drop_preview();
    EXPECT_EQ(p.zones.count, buttons);
    EXPECT_EQ(p.target.has_value(), chosen.has_value());
    EXPECT_EQ(p.preview, chosen.transform([&](DropZone z) { return drop_preview_rect(whole, z, 1.0); }));
    for (std::uint8_t i = 0; i < p.zones.count; ++i) {
      EXPECT_EQ(p.zones.buttons[i].highlighted, p.zones.buttons[i].zone == chosen);
    }
  };
  drag(tab(0, 1), corner, true);
  shown(4, std::nullopt);
  for (const auto& [at, zone] : {std::pair{compass.left, DropZone::Left},
                                 std::pair{compass.bottom, DropZone::Bottom},
                                 std::pair{compass.top, DropZone::Top}}) {
    move(button_centre(at));
    shown(4, zone);
  }
  move(corner);
  shown(4, std::nullopt);
  release(corner);
  EXPECT_EQ(tree(), cat("[", a, " ", b, "*]")) << "a drop away from every button";
  EXPECT_FALSE(app_->tab_drop_preview().zones.count);

  drag(tab(0, 1), button_centre(compass.bottom));
  EXPECT_EQ(tree(), cat("([", a, "*] / [", b, "*])"));
  const PixelRect top = dock_rect(0);
  drag(tab(1, 0), {top.x + 20.0, top.y + top.height - 20.0}, true);
  EXPECT_EQ(app_->tab_drop_preview().zones.count, 5u) << "another dock's compass has its centre";
  EXPECT_FALSE(app_->tab_drop_preview().target.has_value());
  release({top.x + 20.0, top.y + top.height - 20.0});
  EXPECT_EQ(tree(), cat("([", a, "*] / [", b, "*])"));
}

// A tab dropped away from every compass button stays where it was, by a move's press and
// release as by a drag; the move is over.
TEST_F(DockingTest, ADropAwayFromTheCompassDropsNothing) {
  open_tab();
  const std::uint64_t a = id_of(root(), 0);
  const std::uint64_t b = id_of(root(), 1);
  const PixelRect whole = dock_rect(0);
  const PointPx far{whole.x + whole.width - 20.0, whole.y + whole.height / 2.0};
  paint();
  ASSERT_TRUE(app_->run_tab_menu({SessionId{b}, TabMenuCommand::Move}));
  move(far);
  EXPECT_FALSE(app_->tab_drop_preview().target.has_value());
  press(far);
  release(far);
  EXPECT_EQ(tree(), cat("[", a, " ", b, "*]"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(app_->dock_gesture()));

  drag(tab(0, 1), far);
  EXPECT_EQ(tree(), cat("[", a, " ", b, "*]"));
}

}  // namespace
}  // namespace vexa::app
