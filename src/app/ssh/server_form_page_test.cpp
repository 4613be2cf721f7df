// The server form: the address it reads, the fields each way of signing in shows, and a server
// added, edited, cleared and deleted through it against the catalog in a temporary home, its
// password kept by a secret store whose answer comes later.
#include "app/ssh/server_form_page.h"

#include <gtest/gtest.h>

#include <future>

#include "app/model/app_action.h"
#include "base/markup.h"
#include "base/testing/temp_dir.h"
#include "ssh_client/ssh_target.h"
#include "app/ssh/testing/server_readings.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

// Each row is one address text with what the parser should make of it. An empty error marks a text
// that must parse, and in rows with an error the user, host and port columns are not compared.
TEST(ServerAddress, ReadsUserHostAndPort) {
  struct Case {
    std::string text;
    std::string user, host;
    std::uint16_t port;
    std::string error;
  };
  // The rows pin the edges. The user ends at the last @, so "a@b@box" gives user "a@b" and host
  // "box". Several colons without brackets are all host, so "ann@fe80::1" keeps port 22, while
  // "ann@[fe80::1]:2200" takes its port after the bracket. Blanks around the text are dropped and
  // a plus sign before the port is accepted. Port 65536 is one past the largest 16-bit value and
  // gets the range message, while port 0 has a message of its own.
  const std::vector<Case> cases = {
      {"ann@box", "ann", "box", 22, ""},
      {" ann@box:2222 ", "ann", "box", 2222, ""},
      {"ann@box:+22", "ann", "box", 22, ""},
      {"a@b@box", "a@b", "box", 22, ""},
      {"ann@fe80::1", "ann", "fe80::1", 22, ""},
      {"ann@[fe80::1]:2200", "ann", "fe80::1", 2200, ""},
      {"ann@[fe80::1]", "ann", "fe80::1", 22, ""},
      {"ann@[fe80::1", "", "", 0, "Enter a port from 1 to 65535."},
      {"ann@[fe80::1]x", "", "", 0, "Enter a port from 1 to 65535."},
      {"ann@box:", "", "", 0, "Enter a port from 1 to 65535."},
      {"ann@box:65536", "", "", 0, "Enter a port from 1 to 65535."},
      {"ann@box:0", "", "", 0, "The port can't be 0."},
      {"ann@:22", "", "", 0, "Add the host to the address, as user@host."},
      {"box", "", "", 0, "Add the user to the address, as user@host."},
      {"  @box", "", "", 0, "Add the user to the address, as user@host."},
      {"   ", "", "", 0, "Enter the address, as user@host."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = parse_server_address(c.text);
    if (!c.error.empty()) {
      // This has to stop the test when the text parses after all, since error() may only be read
      // when there is no value.
      ASSERT_FALSE(address);
      EXPECT_EQ(address.error(), c.error);
      continue;
    }
    ASSERT_TRUE(address) << address.error();
    EXPECT_EQ(address->user, c.user);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
}

class ServerFormTest : public ::testing::Test {
 protected:
  // A failure is recorded with EXPECT because gtest's ASSERT macros can't be used in a function
  // that returns a value. Both levels are checked: the expected may hold an error, and the page
  // pointer in it may be null.
  std::unique_ptr<Page> open(std::optional<std::uint64_t> id = std::nullopt) {
    auto form = open_server_form(services_, id);
    EXPECT_TRUE(form && *form);
    return form && *form ? std::move(*form) : nullptr;
  }
  static std::vector<std::string> labels(const Page& page) {
    std::vector<std::string> out;
    for (const FormField& field : page.form_fields()) out.push_back(field.label);
    return out;
  }
  // Looks the position up afresh on each call, because positions move with the way of signing in:
  // 3 is Password at first and Key once "Key" is chosen. A label that is not shown gives the
  // number of fields, one past the last.
  static std::size_t field(const Page& page, std::string_view label) {
    const auto fields = page.form_fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].label == label) return i;
    }
    return fields.size();
  }
  // Replaces the whole text of the field and does not append to it. The ASSERT leaves this helper
  // only, so the calling test runs on.
  static void type(Page& page, std::string_view label, std::string_view text) {
    base::TextField* input = page.text_field_mut(field(page, label));
    ASSERT_NE(input, nullptr) << label;
    base::text_field_set_text(*input, text);
  }
  // Goes through the action the button itself carries, so a test also covers that the button is
  // offered and wired to its handler.
  static AppAction press(Page& page, std::string_view label) {
    for (const FooterButton& button : page.buttons()) {
      if (button.label == label) return page.handle_action(button.action, std::nullopt);
    }
    ADD_FAILURE() << "no button " << label;
    return {};
  }
  static AppAction choose(Page& page, std::string_view field_label, std::string_view choice) {
    const auto choices = page.field_choices(field(page, field_label));
    // A field that offers no choices gives an empty action without failing the test; a choice
    // missing from an offered list does fail it.
    if (!choices) return {};
    for (const FieldChoice& entry : *choices) {
      if (entry.label == choice) return page.handle_action(entry.action, std::nullopt);
    }
    ADD_FAILURE() << "no choice " << choice;
    return {};
  }
  // Confirms the prompt the action asked.
  static AppAction confirm(Page& page, AppAction asked) {
    // The prompt carries the page action to run on a yes, and handing that action back to the page
    // stands for the user's answer. The prompt is taken by value, so the references into it stay
    // valid during the call. An action that asked nothing gives an empty action.
    auto* prompt = std::get_if<AppAction::Prompt>(&asked.value);
    if (prompt == nullptr) return {};
    const auto& run = std::get<PromptAction::RunPageAction>(prompt->action.value);
    return page.handle_action(run.action, run.selection);
  }

  // The order of these three matters: members are made from top to bottom, events_ needs the path
  // of home_, and services_ comes out of events_.
  test_support::TempDir home_;
  testing::ServerReadings events_{home_.path()};
  std::shared_ptr<transport::SshServices> services_ = events_.services();
};

TEST_F(ServerFormTest, TheFieldsFollowTheWayOfSigningIn) {
  auto page = open();
  // There is no "Jump host" field here, as this home holds no server to jump through; the next
  // test writes one first.
  EXPECT_EQ(labels(*page), (std::vector<std::string>{"Name", "Address", "Sign in with", "Password"}));
  EXPECT_EQ(page->form_fields()[3].flags, FormField::kMasked);
  choose(*page, "Sign in with", "Key");
  EXPECT_EQ(labels(*page), (std::vector<std::string>{"Name", "Address", "Sign in with", "Key", "Key file"}))
      << "without saved keys the key is a file";
  choose(*page, "Sign in with", "Interactive");
  EXPECT_EQ(page->form_fields()[3].hint, "sent when the server asks");
  choose(*page, "Sign in with", "None");
  EXPECT_EQ(labels(*page), (std::vector<std::string>{"Name", "Address", "Sign in with"}));
  // A form for a new server offers no Delete, having nothing saved to remove.
  std::vector<std::string> buttons;
  for (const FooterButton& button : page->buttons()) buttons.push_back(button.label);
  EXPECT_EQ(buttons, (std::vector<std::string>{"Save", "Clear"}));
}

TEST_F(ServerFormTest, AddsEditsClearsAndDeletesAServer) {
  // Gives the form a server to jump through, offered under its Host alias "gate".
  home_.write(".ssh/config", "Host gate\n  HostName g.test\n");
  auto page = open();
  type(*page, "Address", "ann@box:2222");
  choose(*page, "Jump host", "gate");
  // A failed save keeps what was typed and says why.
  type(*page, "Name", "we b");
  EXPECT_TRUE(std::holds_alternative<AppAction::None>(press(*page, "Save").value));
  // Compares just the first 26 characters, up to the "s", so the rest of the message can change
  // freely.
  EXPECT_EQ(page->banner()->text.substr(0, 26), "A server name can't hold s");
  // Without a secret service the rest is saved and the form says so before it is left.
  type(*page, "Name", "web");
  type(*page, "Password", "hunter2");
  // The id is computed from the name alone, so the test knows it before the server is saved, and a
  // rename gives a new id.
  const std::uint64_t id = ssh_client::server_id_of("web");
  // The App hears of every save, also of one the form stays on.
  AppAction kept = press(*page, "Save");
  // With a password to keep, Save returns a bare request and the form stays open; the saves
  // without a password below return CloseThen instead.
  ASSERT_TRUE(std::holds_alternative<AppAction::Request>(kept.value));
  const auto* told = std::get_if<PageRequest::ServerSaved>(
      &std::get<AppAction::Request>(kept.value).request.value);
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->replaced, id) << "a new server replaces none but itself";
  EXPECT_EQ(told->id, id);
  EXPECT_EQ(told->name, "web");
  EXPECT_EQ(page->banner()->text, "Saving the password\u2026");
  AppAction answered;
  // Hands the store's answer to the page. The store failed here, so the page answers None and
  // shows a warning, where a kept password would close it.
  ASSERT_TRUE(events_.deliver(*page, &answered));
  EXPECT_TRUE(std::holds_alternative<AppAction::None>(answered.value)) << "the form stays";
  EXPECT_EQ(page->banner()->text,
            "The password can't be kept: no secret service is running. vexa remembers it until it closes.");
  EXPECT_EQ(page->banner()->tone, Banner::kWarning);

  auto edit = open(id);
  // The form rebuilds the address as one text from the saved record, with the port because it is
  // not 22.
  EXPECT_EQ(base::text_field_text(*edit->text_field_mut(field(*edit, "Address"))), "ann@box:2222");
  EXPECT_EQ(edit->form_fields()[field(*edit, "Jump host")].value, "gate");
  type(*edit, "Address", "ann@box2");
  // No password was typed in this form, so there is no answer to await: the page closes at once
  // and the App is told in the same action.
  AppAction saved = press(*edit, "Save");
  const auto* then = std::get_if<AppAction::CloseThen>(&saved.value);
  ASSERT_NE(then, nullptr);
  const auto& edited = std::get<PageRequest::ServerSaved>(std::get<PageRequest>(then->next).value);
  // The name did not change, so the replaced id and the new id are the same.
  EXPECT_EQ(edited.replaced, id);
  EXPECT_EQ(edited.id, id);
  EXPECT_EQ(services_->catalog().load_server(id)->host, "box2");

  auto clear = open(id);
  // Clear empties the form and leaves the catalog alone: Delete is still offered afterwards and
  // the same id opens again below.
  confirm(*clear, press(*clear, "Clear"));
  EXPECT_EQ(base::text_field_text(*clear->text_field_mut(field(*clear, "Name"))), "");
  EXPECT_EQ(clear->form_fields()[field(*clear, "Jump host")].value, "None, direct");
  // This prompt is looked at but never confirmed, so the server is still there for the next form
  // to delete.
  AppAction asked = press(*clear, "Delete");
  const auto* prompt = std::get_if<AppAction::Prompt>(&asked.value);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->title, "Delete saved server?");

  auto remove = open(id);
  AppAction removed = confirm(*remove, press(*remove, "Delete"));
  const auto* gone = std::get_if<AppAction::CloseThen>(&removed.value);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(std::get<PageRequest::ServerRemoved>(std::get<PageRequest>(gone->next).value).id, id);
  EXPECT_FALSE(services_->catalog().load_server(id));
}

// A renamed server keeps its saved forwards: they go to its new name, and a new server of the
// old name starts with none.
TEST_F(ServerFormTest, ARenamedServerKeepsItsForwards) {
  auto page = open();
  type(*page, "Address", "ann@box");
  type(*page, "Name", "web");
  ASSERT_TRUE(std::holds_alternative<AppAction::CloseThen>(press(*page, "Save").value));
  const std::uint64_t old_id = ssh_client::server_id_of("web");
  transport::SavedForward forward;
  forward.server_id = old_id;
  forward.port = 18080;
  forward.destination = transport::ForwardDestination{"localhost", 80};
  ASSERT_TRUE(services_->forwards().save_forward(forward));

  auto edit = open(old_id);
  // The new name means a new id, so a forward still filed under the old id would lose its server.
  type(*edit, "Name", "web2");
  ASSERT_TRUE(std::holds_alternative<AppAction::CloseThen>(press(*edit, "Save").value))
      << edit->banner().value_or(Banner{}).text;
  const auto forwards = services_->forwards().list_forwards();
  ASSERT_TRUE(forwards);
  // Exactly one forward shows that it was moved and not copied.
  ASSERT_EQ(forwards->size(), 1u);
  EXPECT_EQ(forwards->front().server_id, ssh_client::server_id_of("web2"));
  EXPECT_EQ(forwards->front().port, 18080);
  EXPECT_FALSE(services_->catalog().load_server(old_id));
}

// The key is one of the SSH keys page's keys, chosen by name, or a key file typed as a path;
// either way the saved server signs in with that file, and the form shows it so again.
TEST_F(ServerFormTest, TheKeyIsASavedKeyOrAKeyFile) {
  ASSERT_NE(services_->key_store(), nullptr);
  // Both keys must exist before the form opens, since it lists them once, when it is made.
  const auto work = services_->key_store()->generate_key("work", ssh_client::KeyAlgorithm::Ed25519);
  ASSERT_TRUE(work) << work.error();
  ASSERT_TRUE(services_->key_store()->generate_key("spare", ssh_client::KeyAlgorithm::Ed25519));
  auto page = open();
  type(*page, "Name", "web");
  type(*page, "Address", "ann@box");
  choose(*page, "Sign in with", "Key");
  // With keys listed, one of them is chosen from the start, so the "Key file" path field stays
  // hidden.
  EXPECT_EQ(labels(*page), (std::vector<std::string>{"Name", "Address", "Sign in with", "Key"}));
  const auto choices = page->field_choices(field(*page, "Key"));
  ASSERT_TRUE(choices);
  std::vector<std::string> names;
  for (const FieldChoice& choice : *choices) names.push_back(choice.label);
  // "spare" comes before "work" although it was made later, and the entry for a typed path is
  // last.
  EXPECT_EQ(names, (std::vector<std::string>{"spare", "work", "Key file"}));
  choose(*page, "Key", "work");
  EXPECT_EQ(page->form_fields()[field(*page, "Key")].value, "work");
  EXPECT_EQ(page->text_field_mut(field(*page, "Key")), nullptr) << "a listed key is chosen, not typed";
  EXPECT_FALSE(std::holds_alternative<AppAction::None>(press(*page, "Save").value)) << page->banner()->text;
  const std::uint64_t id = ssh_client::server_id_of("web");
  // The record holds the path of the key's file, not the key's name or id.
  EXPECT_EQ(services_->catalog().load_server(id)->key_path, (home_.path() / ".ssh/work").string());

  auto edit = open(id);
  EXPECT_EQ(edit->form_fields()[field(*edit, "Key")].value, "work");
  // This choice must come before typing, because it is what brings up the path field.
  choose(*edit, "Key", "Key file");
  EXPECT_EQ(edit->form_fields()[field(*edit, "Key")].value, "Key file");
  type(*edit, "Key file", "/keys/deploy");
  EXPECT_FALSE(std::holds_alternative<AppAction::None>(press(*edit, "Save").value)) << edit->banner()->text;
  EXPECT_EQ(services_->catalog().load_server(id)->key_path, "/keys/deploy");

  auto again = open(id);
  // No listed key has this path, so the form falls back to the typed file.
  EXPECT_EQ(again->form_fields()[field(*again, "Key")].value, "Key file");
  EXPECT_EQ(base::text_field_text(*again->text_field_mut(field(*again, "Key file"))), "/keys/deploy");
  // A choice of a key the form did not list changes nothing.
  (void)again->handle_action(PageAction{kServerFormFamily, server_form_action::kKey, 0, 0, 42}, std::nullopt);
  EXPECT_EQ(again->form_fields()[field(*again, "Key")].value, "Key file");
}

// A secret service that holds its call until released, then keeps the password.
class HeldStore : public transport::SecretStore {
 public:
  std::expected<void, std::string> store(std::string_view, const ssh_client::SecretString&) override {
    // Blocks the calling thread. Save returns in the test before the release, so the call has to
    // run on another thread or the test would hang.
    released_.wait();
    return {};
  }
  std::optional<ssh_client::SecretString> lookup(std::string_view) override { return std::nullopt; }
  void remove(std::string_view) override {}
  // May be called once only, as a second set_value on the same promise throws.
  void release() { release_.set_value(); }

 private:
  std::promise<void> release_;
  // Must be declared after release_, whose future it takes. Once released it stays ready, so one
  // release frees the calls of both saves.
  std::shared_future<void> released_ = release_.get_future().share();
};

// The store answers later, as an event: Save returns at once with the server saved and the form
// saying it is saving the password; the store's answer leaves the form. A later save's answer
// is the only one taken.
TEST_F(ServerFormTest, SavesAtOnceAndLeavesWhenTheStoreHasKeptThePassword) {
  auto store = std::make_shared<HeldStore>();
  // A second set of services over the same home, differing in its store. The fixture's own
  // services_ can therefore check below that the server is saved while the password is still held
  // back.
  testing::ServerReadings events(home_.path(), store);
  auto form = open_server_form(events.services(), std::nullopt);
  ASSERT_TRUE(form && *form);
  Page& page = **form;
  type(page, "Name", "web");
  type(page, "Address", "ann@box");
  type(page, "Password", "hunter2");
  EXPECT_TRUE(std::holds_alternative<AppAction::Request>(press(page, "Save").value));
  EXPECT_EQ(page.banner()->text, "Saving the password\u2026");
  EXPECT_EQ(page.banner()->tone, Banner::kInfo);
  EXPECT_EQ(services_->catalog().load_server(ssh_client::server_id_of("web"))->host, "box");
  // Saving again while the first answer is outstanding makes the form await the second one
  // instead.
  EXPECT_TRUE(std::holds_alternative<AppAction::Request>(press(page, "Save").value));

  store->release();
  AppAction answered;
  // Answers arrive in turn: the first belongs to the replaced request and is refused, the second
  // is taken and closes the form. The App already heard of the save from the request, so a plain
  // ClosePage is enough.
  EXPECT_FALSE(events.deliver(page, &answered)) << "the first save's answer is not awaited";
  ASSERT_TRUE(events.deliver(page, &answered));
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(answered.value));
  EXPECT_FALSE(page.banner());
}

}  // namespace
}  // namespace vexa::app
