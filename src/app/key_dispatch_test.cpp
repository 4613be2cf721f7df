// The order of the key stages over fake shells: with several layers open at once, the topmost
// takes the key, and what none takes goes to the session.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/input/key_stages.h"
#include "app/input/ui_key.h"
#include "app/model/page.h"
#include "app/model/pane_selection.h"
#include "app/model/session.h"
#include "app/model/session_ops.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/focus_list.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/read_only_selection.h"
#include "app/pages/tab_rename.h"
#include "app/terminal_view/find_bar.h"
#include "app/terminal_view/text_selection.h"
#include "app/testing/shell_app.h"
#include "app/testing/test_page.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;
using testing::released;

class KeyDispatchTest : public testing::ShellApp {
 protected:
  KeyDispatchTest() : ShellApp(true) {}
  void frame() { app_->handle_window_event(WindowEvent::Paint{}); }
};

// Layers are opened one over the other, then closed from the top; each step says which stage
// takes the key while that much is open.
TEST_F(KeyDispatchTest, TheTopmostLayerTakesTheKey) {
  output(0, "hello world\r\n");
  const KeyEvent a = char_key("a", KeyCode::KeyA, "a");
  const KeyEvent escape = named_key(NamedKey::Escape, KeyCode::Escape);
  EXPECT_EQ(app_->route_key(a), KeyStage::Session);

  ASSERT_TRUE(select_all_terminal(selection_target(active())));
  EXPECT_EQ(app_->route_key(escape), KeyStage::TerminalSelection);
  EXPECT_EQ(app_->route_key(released(escape)), KeyStage::TerminalSelection);

  ASSERT_TRUE(app_->find_bar().open());
  EXPECT_EQ(app_->route_key(a), KeyStage::SearchBar);

  app_->push_page(std::make_unique<testing::TestPage>(testing::TestPageOptions{}));
  frame();
  EXPECT_EQ(app_->route_key(char_key("x")), KeyStage::Page);

  ASSERT_TRUE(app_->read_only_selection().store(TextTarget::Page, TextRange{{0, 0}, {0, 4}}));
  ASSERT_TRUE(app_->focus_list().open(FocusListMode::Sessions));
  frame();
  EXPECT_EQ(app_->route_key(escape), KeyStage::FocusList) << "over the page's selection";
  EXPECT_FALSE(app_->focus_list().is_open());
  ASSERT_TRUE(app_->tab_rename().begin({}, 0));
  EXPECT_EQ(app_->route_key(char_key("x")), KeyStage::TabRename);
  EXPECT_EQ(app_->route_key(escape), KeyStage::TabRename);
  EXPECT_EQ(app_->route_key(escape), KeyStage::TextSelection) << "the page's selection";

  app_->show_dialog(notice_dialog("Title", "A body to select"));
  frame();
  EXPECT_EQ(app_->route_key(char_key("x")), KeyStage::Dialog);
  ASSERT_TRUE(app_->read_only_selection().store(TextTarget::Dialog, TextRange{{0, 0}, {0, 6}}));
  EXPECT_EQ(app_->route_key(escape), KeyStage::TextSelection);
  EXPECT_EQ(app_->route_key(escape), KeyStage::Dialog) << "nothing left to clear";

  // A key held while the menu opens sends its release to the session that saw the press.
  app_->close_dialog();
  app_->close_current_page();
  app_->find_bar().close();
  const KeyEvent b = char_key("b", KeyCode::KeyB, "b");
  EXPECT_EQ(app_->route_key(b), KeyStage::Session);
  const PointPx at = cell(0, 0);
  ASSERT_TRUE(app_->open_context_menu(at.x, at.y));
  EXPECT_EQ(app_->route_key(released(b)), KeyStage::HeldRelease);
  EXPECT_EQ(app_->route_key(a), KeyStage::Menu);

  app_->window_state().desktop_mode = false;
  EXPECT_EQ(app_->route_key(named_key(NamedKey::BrowserBack, KeyCode::BrowserBack)), KeyStage::Back);
  EXPECT_FALSE(app_->window_state().dock_layout.empty());
}

}  // namespace
}  // namespace vexa::app
