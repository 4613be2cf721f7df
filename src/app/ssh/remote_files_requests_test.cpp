// The file pages' requests alone, over a stand-in context, the real page stacks, prompts and
// hand-offs, and a recorder of the commands they send up: the queue's news reaches every page
// but only the current page's answer goes up whole (a page beneath sends only the work it asks
// of the App), and a file page takes its pick whole, once the picker has ended.
#include "app/ssh/remote_files_requests.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/input/key_routing.h"
#include "app/model/font_sizes.h"
#include "app/model/testing/stand_in_context.h"
#include "app/model/testing/stand_in_platform.h"
#include "app/model/testing/recorded_commands.h"
#include "app/pages/popup_menu.h"
#include "base/text.h"
#include "transport/local_files.h"

namespace vexa::app {
namespace {

// A page that keeps every event offered it and answers the queue's news with `answer`.
class KeepingPage final : public Page {
 public:
  explicit KeepingPage(AppAction answer = {}) : answer_(std::move(answer)) {}

  std::string title() const override { return "keeping"; }
  AppAction on_task_result(std::optional<PageEvent>& event) override {
    const bool news = std::holds_alternative<TransferUpdate>(*event);
    kept.push_back(std::move(*event));
    event.reset();
    return news ? std::move(answer_) : AppAction{};
  }

  std::vector<PageEvent> kept;

 private:
  AppAction answer_;
};

// The platform's pickers, which open when `opens` says so; nothing else of the platform is
// asked.
class Pickers final : public testing::StandInPlatform {
 public:
  bool pick_files(std::uint64_t) override { return opens; }
  bool pick_folder(std::uint64_t) override { return opens; }

  bool opens = true;
};

class RemoteFilesRequestsTest : public ::testing::Test {
 protected:
  KeepingPage& push(AppAction answer = {}) {
    auto page = std::make_unique<KeepingPage>(std::move(answer));
    KeepingPage& kept = *page;
    pages_.push(std::move(page));
    return kept;
  }

  Pickers platform_;
  testing::StandInContext context_{&platform_};
  testing::RecordedCommands commands_;
  // What the page stacks and the prompts send up themselves, apart from the requests' own.
  testing::RecordedCommands pages_commands_;
  KeyRouting keys_;
  FontSizes fonts_;
  PopupMenu menu_{context_, pages_commands_};
  PageStacks pages_{context_, menu_, keys_, fonts_, pages_commands_};
  PromptQueue prompts_{context_, keys_, menu_, pages_, pages_commands_};
  RemoteFilesState state_ =
      new_remote_files_state(context_.sender(), context_.clock(), transport::posix_local_files());
  ClipboardHandOff hand_offs_{context_, nullptr, prompts_, state_.transfers, commands_};
  RemoteFilesRequests requests_{context_, state_, pages_, prompts_, hand_offs_, commands_};
};

TEST_F(RemoteFilesRequestsTest, OnlyTheCurrentPagesAnswerToTheQueuesNewsGoesUpWhole) {
  const auto asks = [] {
    return AppAction::Prompt{"Replace?", "", "Replace", PromptAction::CopyText{"x"}};
  };
  KeepingPage& asking_beneath = push(asks());
  KeepingPage& requesting_beneath = push(AppAction::Request{PageRequest::ShowTransferDetails{7}});
  KeepingPage& current = push(asks());

  requests_.offer_transfer_update();

  for (const KeepingPage* page : {&asking_beneath, &requesting_beneath, &current}) {
    ASSERT_EQ(page->kept.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<TransferUpdate>(page->kept.front()));
  }
  // The question of the page beneath is dropped; its request and the current page's question go.
  ASSERT_EQ(commands_.sent.size(), 2u);
  const AppAction& request = std::get<AppCommand::Perform>(commands_.sent[0].value).action;
  ASSERT_TRUE(std::holds_alternative<AppAction::Request>(request.value));
  const PageRequest& asked = std::get<AppAction::Request>(request.value).request;
  EXPECT_EQ(std::get<PageRequest::ShowTransferDetails>(asked.value).job, 7u);
  const AppAction& question = std::get<AppCommand::Perform>(commands_.sent[1].value).action;
  EXPECT_TRUE(std::holds_alternative<AppAction::Prompt>(question.value));
}

TEST_F(RemoteFilesRequestsTest, AFilePageTakesItsPickWholeOnceThePickerEnds) {
  using Picked = std::expected<std::vector<transport::LocalItem>, std::string>;
  struct Case {
    const char* what;
    PickerOutcome::Value end;
    Picked picked;
  };
  const transport::LocalItem a{"/tmp/a", "a", 1, false};
  const transport::LocalItem b{"/tmp/b", "b", 2, false};
  const std::vector<Case> cases{
      {"the files, when the picker says it is done", PickerOutcome::FilesDone{}, std::vector{a, b}},
      {"nothing, when the picker closes unanswered", PickerOutcome::Closed{},
       std::vector<transport::LocalItem>{}},
      {"the picker's reason", PickerOutcome::Closed{"no disk"},
       std::unexpected(std::string("no disk"))},
  };
  std::uint64_t request = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeepingPage& page = push();
    ++request;
    EXPECT_FALSE(requests_.pick_local({request, false}));
    requests_.take_picker_outcome({request, PickerOutcome::File{"/tmp/a", "a", 1}});
    requests_.take_picker_outcome({request, PickerOutcome::File{"/tmp/b", "b", 2}});
    EXPECT_TRUE(page.kept.empty()) << "the files wait for the picker's end";
    requests_.take_picker_outcome({request, c.end});
    ASSERT_EQ(page.kept.size(), 1u);
    const auto* result = std::get_if<LocalPickResult>(&page.kept.front());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->request, request);
    EXPECT_EQ(result->picked, c.picked);
    // The pick has ended: what the picker still says goes to the pages as it came.
    requests_.take_picker_outcome({request, PickerOutcome::File{"/tmp/c", "c", 3}});
    ASSERT_EQ(page.kept.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<PickerOutcome>(page.kept.back()));
  }
  EXPECT_TRUE(commands_.sent.empty());
}

TEST_F(RemoteFilesRequestsTest, APickWithoutAPickerIsAnsweredThroughTheEventQueue) {
  platform_.opens = false;
  KeepingPage& page = push();
  EXPECT_FALSE(requests_.pick_local({5, true}));
  requests_.take_picker_outcome({5, PickerOutcome::Folder{"/tmp", "tmp"}});
  ASSERT_EQ(page.kept.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<PickerOutcome>(page.kept.front())) << "no pick was waiting";

  std::vector<AppEvent> events = drain_app_events(context_.sender());
  ASSERT_EQ(events.size(), 1u);
  const auto* task = std::get_if<AppEvent::PageTask>(&events.front().value);
  ASSERT_NE(task, nullptr);
  const auto* result = std::get_if<LocalPickResult>(&task->event);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->request, 5u);
  EXPECT_EQ(result->picked, std::unexpected(base::text_string(base::TextId::NoFileChooser)));
}

}  // namespace
}  // namespace vexa::app
