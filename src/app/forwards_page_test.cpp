// The forwards page and form over real saved-forward and server files (no server is reached):
// row order and texts, menus by kind, the empty states, copy, delete and the form's saves.
#include "app/ssh/forwards_page.h"
#include "app/ssh/ssh_prompts.h"

#include <gtest/gtest.h>

#include "app/model/app_action.h"
#include "app/ssh/forward_actions.h"
#include "app/ssh/forward_form.h"
#include "base/markup.h"
#include "base/testing/temp_dir.h"
#include "base/text_field.h"
#include "ssh_client/ssh_target.h"
#include "transport/forward_service.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

using transport::ForwardDestination;
using transport::ForwardKind;
using transport::SavedForward;
namespace code = forward_action;

// Keeps the menu's order, so comparing the result checks where each entry stands as well as that
// it is there.
std::vector<std::string> labels(const std::vector<MenuEntry>& menu) {
  std::vector<std::string> out;
  for (const MenuEntry& entry : menu) out.push_back(entry.label);
  return out;
}

class ForwardsPageTest : public testing::Test {
 protected:
  // The forwards database sits in the same temporary home as the configuration, so every test
  // starts with two servers and no saved forwards.
  void SetUp() override {
    home_.write(".ssh/config", config_);
    services_ = transport::SshServices::create_with_home(home_.path(), "me", nullptr, home_.path() / "forwards.db");
  }
  // Puts a forward straight into the store, past the form and its checks. A server name missing
  // from the configuration is accepted too, which the sorting test relies on.
  std::uint64_t save(std::string_view server, ForwardKind kind, std::uint16_t port, std::string name = {}) {
    std::optional<ForwardDestination> destination;
    // Only a proxy goes without a destination; the other kinds share db:5432, which is why the
    // expected row texts end with it.
    if (kind != ForwardKind::Proxy) destination = ForwardDestination{"db", 5432};
    auto id = services_->forwards().save_forward(
        SavedForward{0, ssh_client::server_id_of(server), kind, port, destination, std::move(name), false});
    // The error is read only when the check fails, because the streamed part is not evaluated
    // otherwise. The test then carries on with id 0.
    EXPECT_TRUE(id) << id.error();
    return id.value_or(0);
  }
  // A page for all servers. Call it after the saves a test needs: the rows are then there without
  // on_resume, which the form test calls after saving through an open form.
  ForwardsPage page() { return ForwardsPage(services_, std::nullopt); }

  // Beta comes first and has a capital on purpose: both file order and byte order would put it
  // before alpha, so only a sort that ignores case puts alpha first. The form's default server, in
  // contrast, follows file order.
  std::string config_ = "Host Beta\n  HostName b.test\nHost alpha\n  HostName a.test\n";
  // Declared before services_, so it is destroyed after it and the directory outlives the
  // fixture's hold on the database inside.
  test_support::TempDir home_;
  std::shared_ptr<transport::SshServices> services_;
};

// The saves are made out of order: the rows show the fifth, third, fourth, second and first. The
// unknown server leads despite the highest port, since its empty name sorts before alpha; port
// 7000 then comes before 8080, and Beta is last.
TEST_F(ForwardsPageTest, RowsSortByServerNameWithoutCaseThenPortThenIdAndSayWhatTheyAre) {
  save("Beta", ForwardKind::Local, 9000);
  save("alpha", ForwardKind::Remote, 8080, "web");
  save("alpha", ForwardKind::Local, 7000);
  save("alpha", ForwardKind::Remote, 7000);  // a port on the server: no clash here
  save("gone", ForwardKind::Local, 9999);  // its server is not in the configuration
  ForwardsPage forwards = page();
  const std::vector<ListItem> rows = forwards.list_items();
  ASSERT_EQ(rows.size(), 5u);
  // The forward without a known server sorts first and names no server.
  EXPECT_EQ(rows[0].title, "127.0.0.1:9999 → db:5432");
  EXPECT_EQ(rows[0].detail, "Off");
  EXPECT_EQ(rows[1].title, "127.0.0.1:7000 → db:5432");
  EXPECT_EQ(rows[1].detail, "alpha · Off");
  EXPECT_EQ(rows[1].subtitle, "LOCAL");
  EXPECT_EQ(rows[2].title, "Server port 7000 → db:5432");  // same port: the later id
  EXPECT_EQ(rows[3].title, "web");
  // A forward's own name takes the title, so the address that would stand there moves to the end
  // of the detail.
  EXPECT_EQ(rows[3].detail, "alpha · Off · Server port 8080 → db:5432");
  EXPECT_EQ(rows[3].subtitle, "REMOTE");
  EXPECT_EQ(rows[4].detail, "Beta · Off");
  EXPECT_EQ(rows[0].style[0], 2) << "an Off forward is quiet";

  // The scope matches by server id, made here from the same name that save() uses. Of the five
  // forwards, alpha's three stay; those of Beta and the unknown server drop out.
  ForwardsPage scoped(services_, transport::ServerListEntry{"alpha", "", "a.test", ssh_client::server_id_of("alpha")});
  EXPECT_EQ(scoped.title(), "Port Forwarding · alpha");
  ASSERT_EQ(scoped.list_items().size(), 3u);
  EXPECT_EQ(scoped.list_items()[0].detail, "Off") << "a scoped page names no server";
}

TEST_F(ForwardsPageTest, EmptyPagesSayWhatToAddFirst) {
  ForwardsPage forwards = page();
  EXPECT_EQ(forwards.empty_message(), "No forwards yet. Add one to reach a port through a server.");
  ASSERT_EQ(forwards.buttons().size(), 1u);
  EXPECT_EQ(forwards.buttons()[0].label, "Add");
  EXPECT_EQ(forwards.buttons()[0].style, FooterButton::kPrimary);

  // The services already exist when the file is emptied. A page built afterwards must still see
  // the change, so the server list may not be fixed when the services are created.
  home_.write(".ssh/config", "");
  ForwardsPage no_servers = page();
  EXPECT_EQ(no_servers.empty_message(), "Add a server first, then a forward through it.");
  EXPECT_TRUE(no_servers.buttons().empty());
  // Sent directly although the button is gone: the page itself has to refuse the action, not just
  // hide the way to it.
  EXPECT_TRUE(no_servers.handle_action(forward_page_action(code::kAdd), std::nullopt).is_none())
      << "no form opens without a server";
}

TEST_F(ForwardsPageTest, MenusOfferWhatTheKindAllows) {
  // One server and rising ports keep the rows in the order of the saves, so rows 0, 1 and 2 are
  // the local, remote and proxy forward.
  save("alpha", ForwardKind::Local, 1);
  save("alpha", ForwardKind::Remote, 2);
  save("alpha", ForwardKind::Proxy, 3);
  ForwardsPage forwards = page();
  using Labels = std::vector<std::string>;
  EXPECT_EQ(labels(forwards.item_menu(0)), (Labels{"Start", "Copy Address", "Edit", "Delete"}));
  // A remote forward listens on the server, so there is no loopback address to copy.
  EXPECT_EQ(labels(forwards.item_menu(1)), (Labels{"Start", "Edit", "Delete"}));
  EXPECT_EQ(labels(forwards.item_menu(2)), (Labels{"Start", "Copy Address", "Edit", "Delete"}));
  // Three rows end at index 2; a row past the end gets an empty menu.
  EXPECT_TRUE(forwards.item_menu(3).empty());
  EXPECT_EQ(forwards.buttons().size(), 1u) << "no Stop All while nothing runs";
}

TEST_F(ForwardsPageTest, CopyAddressCopiesTheLoopbackAddressOfALocalOrProxyForwardOnly) {
  save("alpha", ForwardKind::Local, 8080);
  save("alpha", ForwardKind::Remote, 9090);
  ForwardsPage forwards = page();
  AppAction copied = forwards.handle_action(forwards.command_action(5), 0);
  // The page does not copy anything itself: it returns the text as an action for its caller and
  // sets its banner in the same call.
  const auto* copy = std::get_if<AppAction::CopyText>(&copied.value);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->text, "127.0.0.1:8080");
  ASSERT_TRUE(forwards.banner());
  EXPECT_EQ(forwards.banner()->text, "Copied 127.0.0.1:8080");
  EXPECT_TRUE(forwards.handle_action(forwards.command_action(5), 1).is_none());
  EXPECT_FALSE(forwards.banner()) << "the banner is cleared even when nothing is copied";
}

TEST_F(ForwardsPageTest, DeleteAsksWithTheForwardsNameAndAStaleRowDoesNothing) {
  save("alpha", ForwardKind::Local, 8080, "db");
  save("alpha", ForwardKind::Local, 8081);
  ForwardsPage forwards = page();
  // Deleting takes two steps. The first only returns a prompt, which carries the confirming action
  // and the row it was asked for; the store is untouched until that action comes back.
  AppAction asked = forwards.handle_action(forward_page_action(code::kDelete), 0);
  const auto* prompt = std::get_if<AppAction::Prompt>(&asked.value);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->title, "Delete forward?");
  EXPECT_EQ(prompt->message, base::emphasize("db") + " will be stopped and deleted.");
  const auto& confirm = std::get<PromptAction::RunPageAction>(prompt->action.value);
  EXPECT_EQ(confirm.action, forward_page_action(code::kDeleteConfirmed));
  EXPECT_EQ(confirm.selection, 0u);

  // Plays the user's confirmation by handing the prompt's action and row back to the page.
  EXPECT_TRUE(forwards.handle_action(confirm.action, confirm.selection).is_none());
  EXPECT_EQ(forwards.banner()->text, "Deleted " + base::emphasize("db"));
  ASSERT_EQ(forwards.rows().size(), 1u);
  // Asks the store as well, since the page could drop its row without the forward being deleted.
  EXPECT_EQ(services_->forwards().list_forwards()->size(), 1u);
  (void)forwards.handle_action(confirm.action, 1);
  // With "db" gone, the forward on 8081 has moved up to row 0, so index 1, good a moment ago, now
  // names no row.
  EXPECT_EQ(forwards.rows().size(), 1u) << "a row index past the end deletes nothing";
}

// The form through the list: refused input stays on the form, a save closes it and the list
// shows what happened; editing shows the forward's values and saves in place.
TEST_F(ForwardsPageTest, TheFormRefusesBadInputAndSavesNewAndEditedForwards) {
  ForwardsPage forwards = page();
  AppAction opened = forwards.handle_action(forward_page_action(code::kAdd), std::nullopt);
  auto* push = std::get_if<AppAction::PushPage>(&opened.value);
  ASSERT_NE(push, nullptr);
  // The action owns the new page, so opened must outlive this reference. A page of another type
  // makes the cast throw, which fails the test.
  auto& form = dynamic_cast<ForwardForm&>(*push->page);
  EXPECT_EQ(form.form_fields()[0].value, "Beta") << "the first server of the configuration";
  ASSERT_EQ(form.buttons().size(), 2u);
  EXPECT_EQ(form.buttons()[0].label, "Save and Start");

  // Nothing has been typed yet, so this save is refused: no action comes back, the form stays open
  // and its banner tells why.
  EXPECT_TRUE(form.handle_action(forward_page_action(code::kSave), std::nullopt).is_none());
  ASSERT_TRUE(form.banner());
  (void)form.handle_action(forward_page_action(code::kChooseServer, ssh_client::server_id_of("alpha")), 0);
  // Field 2 takes the port, 3 the destination and 4 the name. Server and port are good from here
  // on, which leaves the destination's port 0 as the one reason for the next refusal.
  base::text_field_set_text(*form.text_field_mut(2), "8080");
  base::text_field_set_text(*form.text_field_mut(3), "nowhere:0");
  EXPECT_TRUE(form.handle_action(forward_page_action(code::kSave), std::nullopt).is_none());
  EXPECT_TRUE(form.banner()) << "a destination port 0 is refused";
  EXPECT_TRUE(services_->forwards().list_forwards()->empty()) << "nothing is stored before the checks pass";

  base::text_field_set_text(*form.text_field_mut(3), "db:5432");
  base::text_field_set_text(*form.text_field_mut(4), "database");
  AppAction saved = form.handle_action(forward_page_action(code::kSave), std::nullopt);
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(saved.value));
  // The list is told of nothing while the form is open; resuming is what brings in the new row and
  // the form's message.
  forwards.on_resume();
  ASSERT_EQ(forwards.rows().size(), 1u);
  EXPECT_EQ(forwards.banner()->text, "Saved the forward");
  EXPECT_EQ(forwards.list_items()[0].title, "database");

  // Editing opens the same form type, filled from the row's forward; the destination's host and
  // port come back joined as the text that was typed.
  AppAction edit = forwards.handle_action(forward_page_action(code::kEdit), 0);
  auto& editing = dynamic_cast<ForwardForm&>(*std::get<AppAction::PushPage>(edit.value).page);
  EXPECT_EQ(base::text_field_text(*editing.text_field_mut(2)), "8080");
  EXPECT_EQ(base::text_field_text(*editing.text_field_mut(3)), "db:5432");
  EXPECT_EQ(editing.buttons().back().label, "Delete");
  (void)editing.handle_action(forward_page_action(code::kChooseKind, static_cast<std::uint64_t>(ForwardKind::Proxy)), 1);
  EXPECT_EQ(editing.form_fields().size(), 5u) << "a proxy has no destination";
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(
      editing.handle_action(forward_page_action(code::kSave), std::nullopt).value));
  const auto stored = services_->forwards().list_forwards();
  ASSERT_EQ(stored->size(), 1u) << "an edit saves in place";
  EXPECT_EQ(stored->front().kind, ForwardKind::Proxy);
  // The stored forward had db:5432 until now. Changing its kind to proxy has to remove that
  // destination, not merely hide its field.
  EXPECT_FALSE(stored->front().destination);
}

TEST(ForwardHostKeyQuestion, NamesTheHostAndTheKeysToCompare) {
  // Binds the confirming action without a row, as trusting a key concerns a host and not a line of
  // the list.
  const auto forward_host_key_question = [](const ssh_client::SshHostKeyPrompt& prompt, const PageAction& confirm) {
    return build_host_key_prompt(prompt, PromptAction::RunPageAction{std::nullopt, confirm});
  };
  // The empty last field leaves the prompt in its default kind, a host with no saved key, so the
  // question shows one fingerprint.
  ssh_client::SshHostKeyPrompt prompt{"box", 22, "box:22", "ssh-ed25519", "SHA256:new", "AAAA", {}};
  const PageAction confirm = forward_page_action(code::kTrustKey);
  AppAction unknown = forward_host_key_question(prompt, confirm);
  const auto& asked = std::get<AppAction::Prompt>(unknown.value);
  EXPECT_EQ(asked.title, "Trust SSH host?");
  // On port 22 the message names the bare host, although the endpoint reads box:22; with port 2222
  // below it names box:2222.
  EXPECT_EQ(asked.message, "Host: " + base::emphasize("box") +
                               "\nKey type: ssh-ed25519\nFingerprint: SHA256:new\n"
                               "Trust only if this fingerprint matches the server.");
  EXPECT_EQ(asked.button, "Trust");

  prompt.endpoint = "box:2222";
  prompt.port = 2222;
  // The changed kind carries the saved key's type and fingerprint, while the prompt keeps those
  // the server offered. The message needs both pairs so that they can be compared.
  prompt.kind = ssh_client::HostKeyChanged{"ssh-rsa", "SHA256:old"};
  AppAction changed = forward_host_key_question(prompt, confirm);
  const auto& again = std::get<AppAction::Prompt>(changed.value);
  EXPECT_EQ(again.title, "SSH host key differs from the saved one");
  EXPECT_EQ(again.message, "Host: " + base::emphasize("box:2222") +
                               "\nSaved: ssh-rsa SHA256:old\nServer: ssh-ed25519 SHA256:new\n"
                               "This may be an attack on the connection. Trust the new key only if "
                               "you know the server's key was changed.");
  EXPECT_EQ(again.button, "Trust new key");
}

}  // namespace
}  // namespace vexa::app
