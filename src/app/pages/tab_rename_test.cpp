// The tab rename alone, over a stand-in context and the peers it takes: the name saved goes to
// the session the field was opened on wherever that tab went meanwhile, and the window's title
// is asked to follow only when that session is the focused one; a field whose tab closed saves
// nothing.
#include "app/pages/tab_rename.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/dock/dock_chrome.h"
#include "app/model/dock_test_util.h"
#include "app/model/testing/stand_in_context.h"
#include "app/pages/testing/room_peers.h"

namespace vexa::app {
namespace {

using dock_testing::leaf;
using dock_testing::side_by_side;

class TabRenameAlone : public ::testing::Test {
 protected:
  TabRenameAlone() {
    // Tabs 1 (focused) and 2 side by side with tab 3.
    context_.window_state().dock_root = side_by_side(leaf({1, 2}), leaf({3}));
    for (std::uint64_t id : {1, 2, 3}) {
      session(id)->base_title = "shell " + std::to_string(id);
      session(id)->display_title = session(id)->base_title;
    }
    context_.window_state().focused_path = path_of(1);
  }

  Session* session(std::uint64_t id) {
    return find_session_by_id_mut(context_.window_state().dock_root, SessionId{id});
  }
  DockPath path_of(std::uint64_t id) {
    return find_session_path(context_.window_state().dock_root, SessionId{id})->first;
  }
  bool begin_on(std::uint64_t id) {
    const auto at = find_session_path(context_.window_state().dock_root, SessionId{id});
    return rename_.begin(at->first, at->second);
  }
  // Takes the tab out of its dock; it goes on running wherever the test puts it.
  Session take_out(std::uint64_t id) {
    const auto at = find_session_path(context_.window_state().dock_root, SessionId{id});
    DockLeaf* dock = leaf_at_path(context_.window_state().dock_root, at->first);
    Session taken = std::move(dock->sessions[at->second]);
    dock->sessions.erase(dock->sessions.begin() + static_cast<std::ptrdiff_t>(at->second));
    dock->active = 0;
    return taken;
  }

  testing::StandInContext context_;
  testing::RoomPeers peers_{context_};
  DockChrome::Layouts strips_;
  TabRename rename_{context_, {peers_.keys, peers_.shortcuts, nullptr, peers_.fonts, strips_,
                               peers_.tooltips, peers_.sessions}};
};

TEST_F(TabRenameAlone, TheNameGoesToTheTabItWasOpenedOnAndOnlyTheFocusedOneRetitlesTheWindow) {
  ASSERT_TRUE(begin_on(2));
  // The field's tab moves to the other dock while the field is open.
  Session moved = take_out(2);
  leaf_at_path(context_.window_state().dock_root, path_of(3))->sessions.push_back(std::move(moved));
  ASSERT_TRUE(rename_.text_input("build"));
  ASSERT_TRUE(rename_.finish(true));
  EXPECT_EQ(session(2)->display_title, "build");
  EXPECT_EQ(session(1)->display_title, "shell 1");
  EXPECT_EQ(session(3)->display_title, "shell 3");
  ASSERT_EQ(peers_.commands.sent.size(), 1u);
  const auto* changed = std::get_if<AppCommand::TitlesChanged>(&peers_.commands.sent[0].value);
  ASSERT_NE(changed, nullptr);
  EXPECT_FALSE(changed->window_title);
  EXPECT_TRUE(changed->toasts);

  // The focused tab's name is the window's title too.
  ASSERT_TRUE(begin_on(1));
  ASSERT_TRUE(rename_.text_input("editor"));
  ASSERT_TRUE(rename_.finish(true));
  EXPECT_EQ(session(1)->display_title, "editor");
  ASSERT_EQ(peers_.commands.sent.size(), 2u);
  changed = std::get_if<AppCommand::TitlesChanged>(&peers_.commands.sent[1].value);
  ASSERT_NE(changed, nullptr);
  EXPECT_TRUE(changed->window_title);
}

TEST_F(TabRenameAlone, AFieldWhoseTabClosedSavesNothing) {
  ASSERT_TRUE(begin_on(2));
  ASSERT_TRUE(rename_.text_input("build"));
  (void)take_out(2);
  EXPECT_TRUE(rename_.finish(true));
  EXPECT_FALSE(rename_.is_open());
  EXPECT_TRUE(peers_.commands.sent.empty());
  EXPECT_EQ(session(1)->display_title, "shell 1");
  EXPECT_EQ(session(3)->display_title, "shell 3");
}

}  // namespace
}  // namespace vexa::app
