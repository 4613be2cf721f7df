// The focus list alone, over a stand-in context and the peers it takes: it opens on the focused
// tab in place of an open menu, the keys walk its rows, choosing a row focuses that tab in its
// own dock, Escape leaves the focus where it was, and the palette's entries and the chords the
// list passes on go up as commands.
#include "app/pages/focus_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>

#include "app/model/dock_test_util.h"
#include "app/model/testing/key_events.h"
#include "app/model/testing/stand_in_context.h"
#include "app/model/testing/stand_in_platform.h"
#include "app/pages/alert_toasts.h"
#include "app/pages/close_prompts.h"
#include "app/pages/launches.h"
#include "app/pages/page_input.h"
#include "app/pages/press_feedback.h"
#include "app/pages/status_cards.h"
#include "app/pages/testing/room_peers.h"
#include "app/pages/touch_key_bar.h"
#include "app/pages/window_hit_test.h"

namespace vexa::app {
namespace {

using dock_testing::leaf;
using dock_testing::side_by_side;
using K = FocusRow::Kind;

const KeyEvent kDown = testing::named_key(NamedKey::ArrowDown, KeyCode::ArrowDown);
const KeyEvent kEnter = testing::named_key(NamedKey::Enter, KeyCode::Enter);
const KeyEvent kEscape = testing::named_key(NamedKey::Escape, KeyCode::Escape);

// The commands that apply now: those the test lists.
class AvailableCommands final : public CommandAvailability {
 public:
  bool command_available(CommandId command) const override { return listed.contains(command); }
  std::set<CommandId> listed;
};

class FocusListAlone : public ::testing::Test {
 protected:
  FocusListAlone() {
    // Tabs 1 (focused) and 2 side by side with tab 3.
    context_.window_state().dock_root = side_by_side(leaf({1, 2}), leaf({3}));
    for (std::uint64_t id : {1, 2, 3}) {
      Session* tab = find_session_by_id_mut(context_.window_state().dock_root, SessionId{id});
      tab->base_title = "shell " + std::to_string(id);
      tab->display_title = tab->base_title;
    }
    context_.window_state().focused_path = path_of(1);
  }

  DockPath path_of(std::uint64_t id) {
    return find_session_path(context_.window_state().dock_root, SessionId{id})->first;
  }
  SessionId focused() { return context_.window_state().active_session().id; }
  const FocusRow& selection() { return list_.state()->selection; }
  // The index of the palette's first entry the predicate holds for.
  template <class Pred>
  std::optional<std::size_t> entry(Pred pred) {
    const std::vector<CommandEntry> entries = list_.command_entries();
    const auto at =
        std::ranges::find_if(entries, [&](const CommandEntry& e) { return pred(e.action); });
    if (at == entries.end()) return std::nullopt;
    return static_cast<std::size_t>(at - entries.begin());
  }

  testing::StandInPlatform platform_;
  testing::StandInContext context_{&platform_};
  testing::RoomPeers peers_{context_};
  AvailableCommands available_;
  // No container runs here.
  struct NoContainers final : QuitContainers {
    std::optional<std::vector<std::string>> running_or_list(Answer) override {
      return std::vector<std::string>{};
    }
  } containers_;
  ClosePrompts close_prompts_{context_, peers_.prompts, peers_.browser, nullptr, peers_.commands, containers_};
  Launches launches_{context_, context_.config, peers_.commands};
  // The key bar, whose soft keyboard the desktop layout never asks for, with the press plates
  // and the window's layers it is built over.
  StatusCards status_cards_;
  AlertToastLayer toasts_{context_, peers_.fonts, peers_.shortcuts, peers_.browser};
  WindowHitTest hits_{context_,
                      {key_bar_, peers_.menu, peers_.prompts, peers_.pages, page_input_, list_,
                       toasts_, peers_.dividers, peers_.chrome, status_cards_}};
  PressFeedback plates_{context_, peers_.commands, hits_};
  TouchKeyBar key_bar_{context_, peers_.commands, peers_.find_bar, plates_};
  PageInput page_input_{context_, peers_.commands,
                        {peers_.pages, peers_.menu, peers_.keys, peers_.shortcuts, nullptr, hits_}};
  FocusList list_{context_, peers_.commands,
                  {peers_.keys, peers_.shortcuts, available_, nullptr, key_bar_, peers_.menu,
                   peers_.tooltips, peers_.pinned, peers_.sessions, peers_.prompts, close_prompts_,
                   peers_.browser, peers_.pages, launches_, peers_.fonts, peers_.chrome.layouts()}};
};

TEST_F(FocusListAlone, ChoosingARowFocusesItsTabInItsOwnDock) {
  ASSERT_TRUE(peers_.menu.open({0, 0, 0, 0}, {{"Next tab", std::nullopt,
                                         MenuAction{MenuAction::Command{CommandId::TabNext}},
                                         true, false}}));
  ASSERT_TRUE(list_.toggle_sessions());
  EXPECT_FALSE(peers_.menu.shown()) << "the list replaces the menu";
  peers_.commands.sent.clear();  // the menu's news of its opening and closing
  EXPECT_EQ(selection(), (FocusRow{K::Session, 1})) << "nothing waits: the focused tab";

  // Down walks the rows in the docks' order, the second dock's header included.
  for (const FocusRow& row :
       {FocusRow{K::Session, 2}, FocusRow{K::Dock, 1}, FocusRow{K::Session, 3}}) {
    ASSERT_TRUE(list_.key(kDown));
    EXPECT_EQ(selection(), row);
  }
  ASSERT_TRUE(list_.key(kEnter));
  EXPECT_FALSE(list_.is_open());
  EXPECT_EQ(context_.window_state().focused_path, path_of(3));
  EXPECT_EQ(focused(), SessionId{3});

  // A tab behind another in its dock comes to the front.
  ASSERT_TRUE(list_.toggle_sessions());
  ASSERT_TRUE(list_.select_row({K::Session, 2}));
  ASSERT_TRUE(list_.key(kEnter));
  ASSERT_TRUE(list_.is_open()) << "the first Enter only shows the selection";
  ASSERT_TRUE(list_.key(kEnter));
  EXPECT_EQ(focused(), SessionId{2});
  EXPECT_EQ(context_.window_state().focused_path, path_of(2));
  EXPECT_TRUE(peers_.commands.sent.empty()) << "focusing a tab is the context's";
}

TEST_F(FocusListAlone, EscapeLeavesTheFocusWhereItWas) {
  ASSERT_TRUE(list_.toggle_sessions());
  ASSERT_TRUE(list_.text_input("shell 3"));
  EXPECT_EQ(selection(), (FocusRow{K::Session, 3}));
  // The first Escape clears the filter, the second closes the list.
  ASSERT_TRUE(list_.key(kEscape));
  ASSERT_TRUE(list_.is_open());
  EXPECT_EQ(base::text_field_text(list_.state()->filter), "");
  ASSERT_TRUE(list_.key(kDown));
  ASSERT_TRUE(list_.key(kEscape));
  EXPECT_FALSE(list_.is_open());
  EXPECT_EQ(context_.window_state().focused_path, path_of(1));
  EXPECT_EQ(focused(), SessionId{1});
  EXPECT_EQ(leaf_at_path(context_.window_state().dock_root, path_of(3))->active, 0u);
  EXPECT_TRUE(peers_.commands.sent.empty());
}

// The palette offers the commands that apply now and the pages that have an opener; choosing
// one sends it up, a page's launch into the focused dock. A chord the list does not take goes
// up as the command bound to it.
TEST_F(FocusListAlone, ThePalettesEntriesAndPassedOnChordsGoUpAsCommands) {
  available_.listed = {CommandId::TabNext, CommandId::PaletteOpen};
  launches_.set_opener(Applet::Transfers, [](const LaunchRequest&) { return nullptr; });
  const auto runs = [](CommandId command) {
    return [command](const CommandAction& action) {
      const auto* id = std::get_if<CommandId>(&action);
      return id != nullptr && *id == command;
    };
  };
  const auto launches = [](Applet applet) {
    return [applet](const CommandAction& action) {
      const auto* request = std::get_if<LaunchRequest>(&action);
      return request != nullptr && request->applet == applet;
    };
  };
  const auto exits = [](const CommandAction& action) {
    return std::holds_alternative<ExitCommand>(action);
  };
  ASSERT_TRUE(list_.toggle_palette());
  EXPECT_EQ(entry(runs(CommandId::ZoomIn)), std::nullopt) << "it does not apply now";
  EXPECT_EQ(entry(launches(Applet::Servers)), std::nullopt) << "its page has no opener";

  const std::optional<std::size_t> next = entry(runs(CommandId::TabNext));
  ASSERT_TRUE(next);
  (void)list_.run_command_entry(*next);
  EXPECT_FALSE(list_.is_open());
  ASSERT_EQ(peers_.commands.sent.size(), 1u);
  const auto* command = std::get_if<AppCommand::RunCommand>(&peers_.commands.sent.back().value);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->command, CommandId::TabNext);

  ASSERT_TRUE(list_.toggle_palette());
  const std::optional<std::size_t> transfers = entry(launches(Applet::Transfers));
  ASSERT_TRUE(transfers);
  (void)list_.run_command_entry(*transfers);
  ASSERT_EQ(peers_.commands.sent.size(), 2u);
  const auto* launch = std::get_if<AppCommand::Launch>(&peers_.commands.sent.back().value);
  ASSERT_NE(launch, nullptr);
  EXPECT_EQ(launch->request.applet, Applet::Transfers);
  EXPECT_EQ(launch->request.dock_target, DockTarget{path_of(1)});

  ASSERT_TRUE(list_.toggle_palette());
  const std::optional<std::size_t> exit = entry(exits);
  ASSERT_TRUE(exit);
  (void)list_.run_command_entry(*exit);
  ASSERT_EQ(peers_.commands.sent.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<AppCommand::Quit>(peers_.commands.sent.back().value));

  ASSERT_TRUE(list_.toggle_palette());
  peers_.keys.set_modifiers(modifier::ctrl | modifier::shift);
  (void)list_.key(testing::char_key("P", KeyCode::KeyP));
  ASSERT_EQ(peers_.commands.sent.size(), 4u);
  command = std::get_if<AppCommand::RunCommand>(&peers_.commands.sent.back().value);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->command, CommandId::PaletteOpen);
}

}  // namespace
}  // namespace vexa::app
