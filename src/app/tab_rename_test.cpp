// A tab's own overlays over fake shells: the tab menu's Rename (the inline field starts with
// the title selected; Enter saves, Escape cancels, a press elsewhere saves) and Pin, and the
// hover card that shows the whole title.
#include "app/pages/tab_rename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app_core.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/menu_model.h"
#include "app/testing/shell_app.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;

constexpr std::uint32_t kCtrlShift = modifier::ctrl | modifier::shift;
const KeyEvent kCtrlShiftT = char_key("T", KeyCode::KeyT);
const KeyEvent kEnter = named_key(NamedKey::Enter, KeyCode::Enter);
const KeyEvent kEscape = named_key(NamedKey::Escape, KeyCode::Escape);

class TabRenameTest : public testing::ShellApp {
 protected:
  TabRenameTest() : ShellApp(true) {}
  void type(std::string text) { app_->on_text_input({TextInput::Commit{std::move(text)}}); }
  std::string title(std::size_t i) {
    return app_->window_state().focused_leaf().sessions.at(i).display_title;
  }
  // Runs the entry of the first tab's menu with that label.
  bool run_menu_entry(std::string_view label) {
    if (!app_->open_tab_menu({}, 0, 10, 10)) return false;
    const auto& items = app_->menu()->items;
    const auto at = std::ranges::find_if(items, [&](const MenuItem& i) { return i.label == label; });
    if (at == items.end() || !at->enabled) return false;
    return app_->activate_menu_item(static_cast<std::size_t>(at - items.begin()));
  }
};

TEST_F(TabRenameTest, RenameFromTheTabMenuSavesOnEnterAndCancelsOnEscape) {
  output(0, "\x1b]2;" + std::string(200, 'x') + "\x07");
  chord(kCtrlShift, kCtrlShiftT);
  app_->render();
  ASSERT_TRUE(run_menu_entry("Rename"));
  ASSERT_TRUE(app_->tab_rename().is_open());
  EXPECT_EQ(active().id, app_->window_state().focused_leaf().sessions[0].id) << "the tab is focused";
  EXPECT_EQ(base::text_field_selected_text(app_->tab_rename().state()->field), std::string(128, 'x'));
  app_->render();
  ASSERT_TRUE(app_->tab_rename().state()->box.has_value()) << "drawn over its tab";
  type("logs");
  press(kEnter);
  EXPECT_FALSE(app_->tab_rename().is_open());
  EXPECT_EQ(title(0), "logs");

  ASSERT_TRUE(run_menu_entry("Rename"));
  type("other");
  press(kEscape);
  EXPECT_EQ(title(0), "logs");
  EXPECT_EQ(shells_.at(0).typed(), "") << "the field's keys reach no shell";
}

// A press outside the field saves what it holds.
TEST_F(TabRenameTest, APressElsewhereSaves) {
  chord(kCtrlShift, kCtrlShiftT);
  ASSERT_TRUE(run_menu_entry("Rename"));
  type("build");
  app_->render();
  const PointPx far = cell(10, 10);
  mouse(PointerKind::LeftButton, false, far.x, far.y);
  mouse(PointerKind::LeftButton, true, far.x, far.y);
  EXPECT_FALSE(app_->tab_rename().is_open());
  EXPECT_EQ(title(0), "build");
}

TEST_F(TabRenameTest, PinFromTheTabMenuEntersThePinnedView) {
  EXPECT_FALSE(run_menu_entry("Pin only this")) << "a single tab cannot be pinned alone";
  press(kEscape);
  chord(kCtrlShift, kCtrlShiftT);
  ASSERT_TRUE(run_menu_entry("Pin only this"));
  EXPECT_TRUE(app_->pinned_view_on());
}

// Resting on a tab shows its title, whole and without markup characters, half a second on.
TEST_F(TabRenameTest, HoveringATabShowsItsTitle) {
  output(0, "\x1b]2;long \xee\x80\x80marked\xee\x80\x81 title\x07");
  chord(kCtrlShift, kCtrlShiftT);
  app_->render();
  const auto& layouts = app_->tab_layouts();
  ASSERT_FALSE(layouts.empty());
  const render::PixelRect tab = layouts.front().second.tabs.front().rect;
  mouse(PointerKind::Moved, false, tab.x + 4.0, tab.y + tab.height / 2.0);
  time_->advance(base::Duration::from_millis(600));
  app_->tick(base::clock_now(app_->clock()));
  ASSERT_TRUE(app_->tooltips().popover.shown().has_value());
  EXPECT_EQ(app_->tooltips().popover.shown()->text, "long marked title");
}

// Under the title the card says how the session is, where it works and how far it got; text
// from the program loses its markup characters.
TEST_F(TabRenameTest, TheHoverCardShowsTheSessionsStateFolderAndProgress) {
  output(0, "\x1b]7;file:///tmp/w\xee\x80\x82ork\x07\x1b]9;4;1;40\x07");
  chord(kCtrlShift, kCtrlShiftT);
  app_->render();
  const render::PixelRect tab = app_->tab_layouts().front().second.tabs.front().rect;
  mouse(PointerKind::Moved, false, tab.x + 4.0, tab.y + tab.height / 2.0);
  time_->advance(base::Duration::from_millis(600));
  app_->tick(base::clock_now(app_->clock()));
  ASSERT_TRUE(app_->tooltips().popover.shown().has_value());
  std::vector<std::string> lines;
  for (const render::TooltipLine& line : app_->tooltips().popover.shown()->lines) lines.push_back(line.text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "working 0s") << "it printed just now";
  EXPECT_EQ(lines[1], "/tmp/work");
  EXPECT_EQ(lines[2], "40%");
}

}  // namespace
}  // namespace vexa::app
