// The host-key question's lines and prompt, and the sign-in page: what Connect stores, wipes and
// hands back for each continuation.
#include "app/ssh/ssh_prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/markup.h"
#include "base/text_field.h"

namespace vexa::app {
namespace {

// The host stays "box" whatever the endpoint says, because the expected lines are built from the
// endpoint. The key type and fingerprint are those of the offered key; a saved key comes in
// through `kind`.
ssh_client::SshHostKeyPrompt prompt_at(std::string endpoint, std::uint16_t port, ssh_client::SshHostKeyPromptKind kind) {
  ssh_client::SshHostKeyPrompt prompt;
  prompt.host = "box";
  prompt.port = port;
  prompt.endpoint = std::move(endpoint);
  prompt.key_type = "ssh-ed25519";
  prompt.fingerprint = "SHA256:new";
  prompt.kind = std::move(kind);
  return prompt;
}

TEST(HostKeyPromptTest, LinesNameTheHostAndTheKeysInOrder) {
  const ssh_client::HostKeyChanged changed{"ssh-rsa", "SHA256:old"};
  struct Case {
    ssh_client::SshHostKeyPrompt prompt;
    std::vector<std::string> lines;
  };
  // The first two cases lose ":22", with and without a bracketed IPv6 address. The third keeps
  // ":2222" and puts the saved key before the offered one.
  const std::vector<Case> cases{
      {prompt_at("ann@box:22", 22, ssh_client::HostKeyUnknown{}),
       {"Host: " + base::emphasize("ann@box"), "Key type: ssh-ed25519", "Fingerprint: SHA256:new",
        "Trust only if this fingerprint matches the server."}},
      {prompt_at("[fe80::1]:22", 22, ssh_client::HostKeyUnknown{}),
       {"Host: " + base::emphasize("[fe80::1]"), "Key type: ssh-ed25519", "Fingerprint: SHA256:new",
        "Trust only if this fingerprint matches the server."}},
      {prompt_at("box:2222", 2222, changed),
       {"Host: " + base::emphasize("box:2222"), "Saved: ssh-rsa SHA256:old", "Server: ssh-ed25519 SHA256:new",
        "This may be an attack on the connection. Trust the new key only if you know the server's "
        "key was changed."}},
  };
  // The endpoint is printed on failure, since it tells the cases apart.
  for (const Case& c : cases) EXPECT_EQ(host_key_prompt_text(c.prompt), c.lines) << c.prompt.endpoint;
}

// Both prompts use the same endpoint and offered key, so the differences in title and button can
// come only from the kind.
TEST(HostKeyPromptTest, TheChangedKeyIsAskedWithItsOwnTitleAndButton) {
  const PromptAction confirm = PromptAction::OpenUrl{"x"};
  AppAction unknown = build_host_key_prompt(prompt_at("box:22", 22, ssh_client::HostKeyUnknown{}), confirm);
  AppAction changed =
      build_host_key_prompt(prompt_at("box:22", 22, ssh_client::HostKeyChanged{"ssh-rsa", "SHA256:old"}), confirm);
  // These are references into `unknown` and `changed`, which therefore have to stay named locals
  // rather than temporaries.
  const auto& a = std::get<AppAction::Prompt>(unknown.value);
  const auto& b = std::get<AppAction::Prompt>(changed.value);
  EXPECT_EQ(a.title, "Trust SSH host?");
  EXPECT_EQ(a.button, "Trust");
  EXPECT_EQ(a.message, "Host: " + base::emphasize("box") +
                           "\nKey type: ssh-ed25519\nFingerprint: SHA256:new\nTrust only if this fingerprint "
                           "matches the server.");
  EXPECT_EQ(b.title, "SSH host key differs from the saved one");
  EXPECT_EQ(b.button, "Trust new key");
}

// GoogleTest builds a new fixture object for each test, so each test creates its own services.
// They get no home folder and ignore the events sent to them.
class SignInPageTest : public ::testing::Test {
 protected:
  std::shared_ptr<transport::SshServices> services_ =
      transport::SshServices::create_with_home(std::nullopt, "ann", [](transport::SshEvent) {});
  const PageAction connect_{kSignInFamily, kSignInConnect};

  // ASSERT_TRUE needs a function that returns void. When it fails it leaves only this helper, and
  // the test goes on with whatever the field holds.
  static void type(SignInPage& page, std::string_view text) {
    ASSERT_TRUE(base::text_field_insert_text(*page.text_field_mut(0), text));
  }
};

TEST_F(SignInPageTest, ConnectStoresTheSecretWipesTheFieldAndReconnects) {
  SignInPage page(services_, 7, "box", sign_in::ReconnectSession{render::SessionId{42}});
  EXPECT_EQ(page.title(), "Sign in to box");
  EXPECT_FALSE(page.banner());
  ASSERT_EQ(page.form_fields().size(), 1U);
  EXPECT_EQ(page.form_fields()[0].flags, FormField::kMasked);

  // The page is still untouched here, so this covers the early return for an empty field; the next
  // check shows that nothing was stored for server 7.
  EXPECT_TRUE(page.handle_action(connect_, std::nullopt).is_none()) << "an empty field connects nothing";
  EXPECT_FALSE(services_->remembered_secret(7));

  type(page, "hunter2");
  // Right code but wrong family, 10 instead of 9. The Connect that follows still stores "hunter2",
  // which shows that the ignored action left the field alone.
  EXPECT_TRUE(page.handle_action(PageAction{kSignInFamily + 1, kSignInConnect}, std::nullopt).is_none());
  AppAction answer = page.handle_action(connect_, std::nullopt);
  const auto* then = std::get_if<AppAction::CloseThen>(&answer.value);
  // Has to be fatal, because the next check dereferences the pointer.
  ASSERT_NE(then, nullptr);
  // Two variants are opened one after the other; std::get throws if either holds another
  // alternative, and that fails the test too.
  EXPECT_EQ(std::get<PageRequest::ReconnectSession>(std::get<PageRequest>(then->next).value).session,
            render::SessionId{42});
  const auto remembered = services_->remembered_secret(7);
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->view(), "hunter2");

  // Read after Connect, through the same pointer the UI types into. Checking the text alone would
  // miss a secret that undo could still restore.
  base::TextField& field = *page.text_field_mut(0);
  EXPECT_EQ(base::text_field_text(field), "");
  EXPECT_FALSE(base::text_field_undo(field)) << "the wiped field keeps no history to bring the secret back";
}

TEST_F(SignInPageTest, OtherContinuationsLeaveThePage) {
  SignInPage leave(services_, 1, "a", sign_in::Leave{});
  // Some text is needed, since an empty field returns before the continuation is looked at.
  type(leave, "x");
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(leave.handle_action(connect_, std::nullopt).value));

  // The test and the page share this bool, so the page's write can be read here after the action.
  auto flag = std::make_shared<bool>(false);
  SignInPage forwards(services_, 2, "b", sign_in::SetFlag{flag});
  type(forwards, "y");
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(forwards.handle_action(connect_, std::nullopt).value));
  EXPECT_TRUE(*flag);
}

TEST_F(SignInPageTest, APageForAServerWithARememberedSecretOpensWithTheRetryBanner) {
  // The secret must be stored before the page is built, because the constructor is where the page
  // looks for it.
  services_->remember_secret(5, ssh_client::SecretString("wrong"));
  SignInPage again(services_, 5, "box", sign_in::Leave{});
  ASSERT_TRUE(again.banner());
  EXPECT_EQ(again.banner()->text, "That didn't get in. Try again.");
  EXPECT_TRUE(again.retry());
  // Server 6 has no secret while server 5 does, so this shows that the banner depends on the
  // server id.
  EXPECT_FALSE(SignInPage(services_, 6, "other", sign_in::Leave{}).banner());
}

}  // namespace
}  // namespace vexa::app
