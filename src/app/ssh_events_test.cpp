// What the App does with SSH events that need no server: banners merged into the open notice of
// their server, host-key questions for sessions that are gone, and a trust the known-hosts store
// cannot take.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/window_state.h"
#include "app/pages/prompt_dialog.h"
#include "base/fake_time_source.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

namespace events = transport::ssh_events;

class SshEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto platform = std::make_unique<FakePlatformServices>();
    serve_fake_shells(*platform, shells_);
    // No home folder: the known-hosts store cannot be written.
    auto services = transport::SshServices::create_with_home(std::nullopt, "ann", [](transport::SshEvent) {});
    app_ = std::make_unique<AppCore>(fake_app_parts(time_, window_, std::move(platform)),
                                     std::move(services));
    app_->window_state().client_width = 800;
    app_->window_state().client_height = 600;
    app_->open_initial_session(fake_shell_request());
  }
  std::string shown_title() const { return app_->prompt() ? app_->prompt()->title : std::string(); }

  std::vector<FakeShell> shells_;
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::unique_ptr<AppCore> app_;
};

TEST_F(SshEventsTest, BannersOfAServerShareItsNoticeEachParagraphOnce) {
  app_->handle_ssh_event(events::Notice{"Welcome", "ann@box:22"});
  ASSERT_EQ(shown_title(), "Message from ann@box:22");
  EXPECT_EQ(app_->prompt()->body, "Welcome");
  app_->handle_ssh_event(events::Notice{"  Welcome\n", "ann@box:22"});
  EXPECT_EQ(app_->prompt()->body, "Welcome");
  app_->handle_ssh_event(events::Notice{"Rules apply", "ann@box:22"});
  EXPECT_EQ(app_->prompt()->body, "Welcome\n\nRules apply");

  app_->handle_ssh_event(events::Notice{"Hello", "bob@other:22"});
  EXPECT_EQ(shown_title(), "Message from ann@box:22") << "another server's notice waits its turn";
  ASSERT_TRUE(app_->run_pending_prompt());
  EXPECT_EQ(shown_title(), "Message from bob@other:22");
  EXPECT_EQ(app_->prompt()->body, "Hello");
}

// The question about box's key, first met.
ssh_client::SshHostKeyPrompt box_key_prompt() {
  ssh_client::SshHostKeyPrompt prompt;
  prompt.host = "box";
  prompt.endpoint = "ann@box:22";
  prompt.key_type = "ssh-ed25519";
  prompt.fingerprint = "SHA256:abc";
  return prompt;
}

TEST_F(SshEventsTest, AHostKeyTheStoreCannotTakeShowsTheSshError) {
  const ssh_client::SshHostKeyPrompt prompt = box_key_prompt();
  app_->handle_ssh_event(events::HostKeyPrompt{prompt, 987654});
  EXPECT_EQ(app_->prompt(), nullptr) << "no question for a session that is gone";
  app_->handle_ssh_event(events::OpenSessionPage{std::nullopt, 987654});
  EXPECT_EQ(app_->current_page(), nullptr);

  app_->handle_ssh_event(events::HostKeyPrompt{prompt, app_->active_session().id.value});
  ASSERT_EQ(shown_title(), "Trust SSH host?");
  ASSERT_TRUE(app_->press_prompt_item(0));
  ASSERT_EQ(shown_title(), "SSH Error");
  EXPECT_FALSE(app_->prompt()->body.empty());
}

// Refusing a server's key, by Cancel or by closing the question, leaves the tab saying that it
// was refused, as a failure: not that the key is "not trusted yet".
TEST_F(SshEventsTest, ARefusedKeyLeavesTheTabSayingSo) {
  ssh_client::SshHostKeyPrompt prompt = box_key_prompt();
  prompt.kind = ssh_client::HostKeyChanged{"ssh-ed25519", "SHA256:old"};
  for (const bool by_cancel : {true, false}) {
    Session& tab = app_->window_state().active_session_mut();
    tab.tracked_target = session::status_notice_new(session::NoticeKind::Ssh, session::NoticeTone::Normal,
                                                    "Key not trusted yet", std::nullopt, false);
    app_->handle_ssh_event(events::HostKeyPrompt{prompt, tab.id.value});
    ASSERT_EQ(shown_title(), "SSH host key differs from the saved one");
    if (by_cancel) {
      ASSERT_TRUE(app_->press_prompt_item(app_->prompt()->items.size() - 1));
    } else {
      ASSERT_TRUE(app_->run_pending_prompt());
    }
    EXPECT_EQ(app_->prompt(), nullptr);
    ASSERT_TRUE(tab.tracked_target) << by_cancel;
    EXPECT_EQ(tab.tracked_target->text, "Host key refused") << by_cancel;
    EXPECT_EQ(tab.tracked_target->tone, session::NoticeTone::Failure) << by_cancel;
  }
}

}  // namespace
}  // namespace vexa::app
