// The SSH keys pages without a key store (no home folder), against a key store kept in memory
// (names proposed for new keys, refused pastes, the notices the forms leave for the list, deletes
// of keys removed meanwhile) and over the services' own store in a temporary ~/.ssh.
#include "app/ssh/ssh_keys_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <sys/stat.h>

#include "app/model/app_action.h"
#include "base/markup.h"
#include "base/regular_file.h"
#include "base/testing/temp_dir.h"
#include "base/text.h"
#include "ssh_client/testing/sshd.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

using base::TextId;
using transport::KeyStatus;

constexpr std::string_view kPrivateKey = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaA==\n-----END OPENSSH PRIVATE KEY-----\n";

PageAction keys_action(SshKeysAction action) { return PageAction{kSshKeysFamily, static_cast<std::uint8_t>(action)}; }

std::string text_of(TextId id) { return base::text_string(id); }

// Keys in memory; a text is a private key when it starts with OpenSSH's marker, and needs a
// passphrase when it says "ENCRYPTED" and none is given.
class MemoryKeyStore final : public transport::SshKeyStore {
 public:
  std::expected<std::vector<transport::SshKeyRow>, std::string> list_keys() override {
    std::vector<transport::SshKeyRow> rows;
    for (const auto& [id, row] : keys) rows.push_back(row);
    return rows;
  }
  std::expected<transport::SshKeyRow, std::string> generate_key(
      std::string_view name, ssh_client::KeyAlgorithm algorithm) override {
    generated.emplace_back(name);
    algorithms.push_back(algorithm);
    return add(name);
  }
  std::expected<transport::SshKeyRow, std::string> import_key(std::string_view name, std::string_view key,
                                                              std::string_view) override {
    if (name.empty()) return std::unexpected("A key needs a name");
    imported = std::string(key);
    return add(name);
  }
  KeyStatus key_status(std::string_view text, std::string_view passphrase) override {
    if (text.empty()) return KeyStatus::NotSet;
    if (!text.starts_with("-----BEGIN OPENSSH PRIVATE KEY-----")) return KeyStatus::Invalid;
    return text.find("ENCRYPTED") != std::string_view::npos && passphrase.empty() ? KeyStatus::NeedsPassphrase
                                                                                   : KeyStatus::Valid;
  }
  std::expected<void, std::string> rename_key(std::uint64_t id, std::string_view name) override {
    if (!keys.contains(id)) return std::unexpected("No such key");
    keys[id].name = std::string(name);
    return {};
  }
  std::expected<bool, std::string> delete_key(std::uint64_t id) override { return keys.erase(id) == 1; }
  std::expected<std::string, std::string> public_key(std::uint64_t id) override {
    if (!keys.contains(id)) return std::unexpected("No such key");
    return "ssh-ed25519 AAAA " + keys[id].name;
  }

  transport::SshKeyRow add(std::string_view name) {
    const std::uint64_t id = next_id++;
    keys[id] = {std::string(name), "ssh-ed25519", "SHA256:abc", "", id};
    return keys[id];
  }

  std::map<std::uint64_t, transport::SshKeyRow> keys;
  std::vector<std::string> generated;
  std::vector<ssh_client::KeyAlgorithm> algorithms;
  std::string imported;
  std::uint64_t next_id = 1;
};

std::unique_ptr<Page> pushed(AppAction action) {
  auto* push = std::get_if<AppAction::PushPage>(&action.value);
  return push != nullptr ? std::move(push->page) : nullptr;
}

std::string banner_text(const Page& page) { return page.banner().value_or(Banner{}).text; }

class SshKeysPageTest : public testing::Test {
 protected:
  std::shared_ptr<transport::SshServices> services_with_store() {
    auto services = transport::SshServices::create_with_home(home_.path(), "ann", nullptr);
    auto owned = std::make_unique<MemoryKeyStore>();
    store_ = owned.get();
    services->set_key_store(std::move(owned));
    return services;
  }
  std::string public_line() {
    return test_support::public_line(test_support::make_key(home_.path(), "id_test"));
  }

  test_support::TempDir home_;
  MemoryKeyStore* store_ = nullptr;
};

TEST_F(SshKeysPageTest, WithoutAKeyStoreEveryOperationSaysTheDeviceKeepsNoKeys) {
  auto services = transport::SshServices::create_with_home(std::nullopt, "ann", nullptr);
  SshKeysPage list(services);
  EXPECT_EQ(list.banner()->text, text_of(TextId::NoSshKeysOnDevice));
  EXPECT_EQ(list.banner()->tone, Banner::kWarning);
  EXPECT_TRUE(list.list_items().empty());
  EXPECT_EQ(list.empty_message(), "No saved SSH keys");
  ASSERT_EQ(list.buttons().size(), 3u);
  EXPECT_EQ(list.buttons()[0].style, FooterButton::kPrimary);
  EXPECT_EQ(list.buttons()[1].action, keys_action(SshKeysAction::GenerateRsaKey));
  EXPECT_TRUE(list.handle_action(keys_action(SshKeysAction::GenerateKey), std::nullopt).is_none());
  EXPECT_EQ(banner_text(list), text_of(TextId::NoSshKeysOnDevice));

  std::unique_ptr<Page> import = pushed(list.handle_action(keys_action(SshKeysAction::ImportKey), std::nullopt));
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->form_fields()[1].value, "(Invalid)");
  import->accept_text(std::string(kPrivateKey));
  EXPECT_EQ(banner_text(*import), text_of(TextId::NotPrivateKey));
  EXPECT_TRUE(import->handle_action(keys_action(SshKeysAction::SaveKey), std::nullopt).is_none());
  EXPECT_EQ(banner_text(*import), "Set an SSH private key first");

  RenameKeyPage rename(services, std::make_shared<std::optional<std::string>>(), "old", 1);
  EXPECT_TRUE(rename.handle_action(keys_action(SshKeysAction::SaveKey), std::nullopt).is_none());
  EXPECT_EQ(banner_text(rename), text_of(TextId::NoSshKeysOnDevice));
}

// Generate asks the name first: the form proposes OpenSSH's name for the algorithm, or the first
// free one made from it, and only its Generate makes the key under the name typed.
TEST_F(SshKeysPageTest, GenerateAsksTheNameStartingFromTheFirstFreeOne) {
  using ssh_client::KeyAlgorithm;
  struct Case {
    std::vector<std::string> names;
    std::string proposed;
    SshKeysAction action = SshKeysAction::GenerateKey;
  };
  std::vector<std::string> all_taken = {"id_ed25519"};
  for (int n = 2; n <= 999; ++n) all_taken.push_back("ID_ED25519-" + std::to_string(n));
  const Case cases[] = {
      {{}, "id_ed25519"},
      {{"ID_ED25519"}, "id_ed25519-2"},
      {{"id_ed25519", "ID_ED25519-2"}, "id_ed25519-3"},
      {{"id_ed25519", "id_ed25519-3"}, "id_ed25519-2"},
      {all_taken, "id_ed25519"},
      {{"id_ed25519"}, "id_rsa", SshKeysAction::GenerateRsaKey},
      {{"ID_RSA"}, "id_rsa-2", SshKeysAction::GenerateRsaKey},
  };
  for (const Case& c : cases) {
    auto services = services_with_store();
    for (const std::string& name : c.names) store_->add(name);
    SshKeysPage list(services);
    EXPECT_EQ(list.buttons()[0].style, c.names.empty() ? FooterButton::kPrimary : FooterButton::kPlain);
    std::unique_ptr<Page> form = pushed(list.handle_action(keys_action(c.action), std::nullopt));
    ASSERT_NE(form, nullptr) << c.proposed;
    EXPECT_TRUE(store_->generated.empty()) << "nothing is made before the name is confirmed";
    EXPECT_EQ(form->title(), "New SSH key");
    ASSERT_EQ(form->form_fields().size(), 1u);
    EXPECT_EQ(base::text_field_text(*form->text_field_mut(0)), c.proposed);
    base::text_field_set_text(*form->text_field_mut(0), "work laptop");
    EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(
        form->handle_action(form->buttons()[0].action, std::nullopt).value));
    ASSERT_EQ(store_->generated.size(), 1u);
    EXPECT_EQ(store_->generated[0], "work laptop");
    EXPECT_EQ(store_->algorithms[0], c.action == SshKeysAction::GenerateRsaKey ? KeyAlgorithm::Rsa4096
                                                                               : KeyAlgorithm::Ed25519);
    list.on_resume();
    EXPECT_EQ(banner_text(list), base::text_format(TextId::GeneratedKey, {{"name", base::emphasize("work laptop")}}));
    EXPECT_EQ(list.banner()->tone, Banner::kInfo);
    EXPECT_EQ(list.rows().size(), c.names.size() + 1);
  }
}

TEST_F(SshKeysPageTest, RowsShowNameDetailAndBadgeAndOpenThePublicKeyToCopy) {
  auto services = services_with_store();
  store_->add("work");
  SshKeysPage list(services);
  ASSERT_EQ(list.list_items().size(), 1u);
  EXPECT_EQ(list.list_items()[0].title, "work");
  EXPECT_EQ(list.list_items()[0].subtitle, "ed25519");
  EXPECT_EQ(list.item_menu(0).size(), 3u);
  EXPECT_TRUE(list.handle_action(list.item_action(0), std::nullopt).is_none());

  std::unique_ptr<Page> page = pushed(list.handle_action(list.item_action(0), 0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title(), "work");
  AppAction copy = page->handle_action(keys_action(SshKeysAction::CopyPublicKey), std::nullopt);
  ASSERT_TRUE(std::holds_alternative<AppAction::CopyText>(copy.value));
  EXPECT_EQ(std::get<AppAction::CopyText>(copy.value).text, "ssh-ed25519 AAAA work");
  EXPECT_EQ(banner_text(*page), base::text_format(TextId::CopiedPublicKey, {{"name", base::emphasize("work")}}));
}

TEST_F(SshKeysPageTest, RenameLeavesItsNoticeForOnePoll) {
  auto services = services_with_store();
  store_->add("old");
  SshKeysPage list(services);
  std::unique_ptr<Page> rename = pushed(list.handle_action(keys_action(SshKeysAction::RenameKey), 0));
  ASSERT_NE(rename, nullptr);
  base::text_field_set_text(*rename->text_field_mut(0), "new name ");
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(
      rename->handle_action(keys_action(SshKeysAction::SaveKey), std::nullopt).value));
  list.on_resume();
  EXPECT_EQ(list.rows()[0].name, "new name ");
  EXPECT_EQ(banner_text(list), "Renamed SSH key");
  EXPECT_EQ(list.banner()->tone, Banner::kInfo);
  list.on_resume();
  EXPECT_EQ(banner_text(list), "Renamed SSH key");  // the message stays; the notice is not shown again
  list.handle_action(keys_action(SshKeysAction::GenerateKey), std::nullopt);
  list.on_resume();
  EXPECT_NE(banner_text(list), "Renamed SSH key");
}

TEST_F(SshKeysPageTest, DeleteAsksFirstAndReportsAKeyRemovedMeanwhile) {
  auto services = services_with_store();
  store_->add("a");
  store_->add("b");
  SshKeysPage list(services);
  AppAction ask = list.handle_action(keys_action(SshKeysAction::AskDeleteKey), 1);
  ASSERT_TRUE(std::holds_alternative<AppAction::Prompt>(ask.value));
  const auto& prompt = std::get<AppAction::Prompt>(ask.value);
  EXPECT_EQ(prompt.title, "Delete SSH key?");
  EXPECT_EQ(prompt.message, base::text_format(TextId::DeleteKeyBody, {{"name", base::emphasize("b")}}));
  const auto& run = std::get<PromptAction::RunPageAction>(prompt.action.value);
  EXPECT_EQ(run.selection, 1u);
  EXPECT_EQ(run.action, keys_action(SshKeysAction::DeleteKey));
  EXPECT_EQ(store_->keys.size(), 2u);

  list.handle_action(run.action, run.selection);
  EXPECT_EQ(banner_text(list), base::text_format(TextId::DeletedKey, {{"name", base::emphasize("b")}}));
  EXPECT_EQ(list.rows().size(), 1u);

  store_->keys.clear();  // another program removed it
  list.handle_action(keys_action(SshKeysAction::DeleteKey), 0);
  EXPECT_EQ(banner_text(list), "SSH key was already deleted");
  EXPECT_EQ(list.banner()->tone, Banner::kInfo);
  EXPECT_TRUE(list.rows().empty());
}

TEST_F(SshKeysPageTest, ImportRefusesWhatIsNotAPrivateKeyAndKeepsTheAcceptedOne) {
  auto services = services_with_store();
  SshKeysPage list(services);
  std::unique_ptr<Page> page = pushed(list.handle_action(keys_action(SshKeysAction::ImportKey), std::nullopt));
  ASSERT_NE(page, nullptr);
  auto& import = dynamic_cast<ImportKeyPage&>(*page);
  EXPECT_EQ(import.form_fields()[1].value, "(Not set)");
  EXPECT_TRUE(import.form_fields()[2].flags & FormField::kMasked);
  EXPECT_TRUE(std::holds_alternative<AppAction::PasteToPage>(
      import.handle_action(keys_action(SshKeysAction::PasteKey), std::nullopt).value));

  struct Paste {
    std::string text;
    std::optional<TextId> refusal;
    std::string status;
  };
  const std::string encrypted = std::string(kPrivateKey) + "ENCRYPTED";
  const Paste pastes[] = {
      {"", TextId::PastePrivateKeyFirst, "(Not set)"},
      {" \n\t", TextId::PastePrivateKeyFirst, "(Not set)"},
      {"not a key", TextId::NotPrivateKey, "(Not set)"},
      {encrypted, std::nullopt, "(Needs Passphrase)"},
      {public_line(), TextId::PastedPublicKey, "(Needs Passphrase)"},
      {"", TextId::PastePrivateKeyFirst, "(Needs Passphrase)"},
  };
  for (const Paste& paste : pastes) {
    import.accept_text(paste.text);
    EXPECT_EQ(banner_text(import), paste.refusal ? text_of(*paste.refusal) : "") << paste.text;
    EXPECT_EQ(import.form_fields()[1].value, paste.status) << paste.text;
  }
  base::text_field_set_text(*import.text_field_mut(2), "secret");
  EXPECT_EQ(import.form_fields()[1].value, "(Valid)");
  EXPECT_EQ(import.text_field_mut(1), nullptr);

  // Without a name the store's error is shown and the page stays.
  EXPECT_TRUE(import.handle_action(keys_action(SshKeysAction::SaveKey), std::nullopt).is_none());
  EXPECT_EQ(banner_text(import), "A key needs a name");
  base::text_field_set_text(*import.text_field_mut(0), "laptop");
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(
      import.handle_action(keys_action(SshKeysAction::SaveKey), std::nullopt).value));
  EXPECT_EQ(store_->imported, encrypted);
  list.on_resume();
  EXPECT_EQ(banner_text(list), base::text_format(TextId::ImportedKey, {{"name", base::emphasize("laptop")}}));
  EXPECT_EQ(list.rows().size(), 1u);
}

TEST_F(SshKeysPageTest, ClearAsksFirstAndOnlyTheConfirmedClearWipesTheForm) {
  auto services = services_with_store();
  ImportKeyPage import(services, std::make_shared<std::optional<std::string>>());
  base::text_field_set_text(*import.text_field_mut(0), "name");
  base::text_field_set_text(*import.text_field_mut(2), "pass");
  import.accept_text(std::string(kPrivateKey));
  ASSERT_EQ(import.key_status(), KeyStatus::Valid);

  AppAction ask = import.handle_action(keys_action(SshKeysAction::AskClearForm), std::nullopt);
  ASSERT_TRUE(std::holds_alternative<AppAction::Prompt>(ask.value));
  const auto& prompt = std::get<AppAction::Prompt>(ask.value);
  EXPECT_EQ(prompt.title, "Clear the form?");
  EXPECT_EQ(std::get<PromptAction::RunPageAction>(prompt.action.value).action, keys_action(SshKeysAction::ClearForm));
  EXPECT_EQ(import.key_status(), KeyStatus::Valid);
  EXPECT_EQ(base::text_field_text(*import.text_field_mut(0)), "name");

  import.handle_action(keys_action(SshKeysAction::ClearForm), std::nullopt);
  EXPECT_EQ(import.key_status(), KeyStatus::NotSet);
  EXPECT_EQ(base::text_field_text(*import.text_field_mut(0)), "");
  EXPECT_EQ(base::text_field_text(*import.text_field_mut(2)), "");

  import.accept_text(std::string(kPrivateKey));
  import.handle_action(keys_action(SshKeysAction::ClearKey), std::nullopt);
  EXPECT_EQ(import.key_status(), KeyStatus::NotSet);
}

// The services made for a home folder carry the store over its ~/.ssh: the page lists the keys
// there; Generate under a name in use says so and writes nothing, under a free name it writes
// the pair (0600 and 0644, in a 0700 ~/.ssh) that the list then shows.
TEST_F(SshKeysPageTest, TheServicesStoreListsAndGeneratesInSshWithoutReplacingAKey) {
  const auto ssh = home_.path() / ".ssh";
  std::filesystem::create_directories(ssh);
  const auto existing = test_support::make_key(ssh, "id_ed25519");
  const auto read = [](const std::filesystem::path& path) {
    return base::read_regular_file(path, 1 << 16).value_or("");
  };
  const std::string existing_key = read(existing);
  SshKeysPage list(transport::SshServices::create_with_home(home_.path(), "ann", nullptr));
  EXPECT_FALSE(list.banner().has_value());
  ASSERT_EQ(list.list_items().size(), 1u);
  EXPECT_EQ(list.list_items()[0].title, "id_ed25519");
  EXPECT_EQ(list.list_items()[0].subtitle, "ed25519");

  std::unique_ptr<Page> form = pushed(list.handle_action(keys_action(SshKeysAction::GenerateKey), std::nullopt));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(base::text_field_text(*form->text_field_mut(0)), "id_ed25519-2");
  base::text_field_set_text(*form->text_field_mut(0), "id_ed25519");
  EXPECT_TRUE(form->handle_action(keys_action(SshKeysAction::SaveKey), std::nullopt).is_none());
  EXPECT_EQ(banner_text(*form), base::text_format(TextId::SshKeyExists, {{"name", "id_ed25519"}, {"folder", ssh.string()}}));
  EXPECT_EQ(form->banner()->tone, Banner::kWarning);
  EXPECT_EQ(read(existing), existing_key);

  base::text_field_set_text(*form->text_field_mut(0), "work");
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(
      form->handle_action(keys_action(SshKeysAction::SaveKey), std::nullopt).value));
  const auto mode = [](const std::filesystem::path& path) {
    return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u;
  };
  EXPECT_EQ(mode(ssh / "work"), 0600u);
  EXPECT_EQ(mode(ssh / "work.pub"), 0644u);
  list.on_resume();
  EXPECT_EQ(banner_text(list), base::text_format(TextId::GeneratedKey, {{"name", base::emphasize("work")}}));
  ASSERT_EQ(list.rows().size(), 2u);
  EXPECT_EQ(list.rows()[1].name, "work");
  std::unique_ptr<Page> page = pushed(list.handle_action(keys_action(SshKeysAction::ShowPublicKey), 1));
  ASSERT_NE(page, nullptr);
  AppAction copy = page->handle_action(keys_action(SshKeysAction::CopyPublicKey), std::nullopt);
  EXPECT_TRUE(std::get<AppAction::CopyText>(copy.value).text.starts_with("ssh-ed25519 AAAA"));
}

// A missing ~/.ssh is made 0700 whatever the umask lets through.
TEST_F(SshKeysPageTest, GenerateMakesAPrivateSshFolder) {
  const mode_t old_umask = ::umask(0);
  SshKeysPage list(transport::SshServices::create_with_home(home_.path(), "ann", nullptr));
  std::unique_ptr<Page> form = pushed(list.handle_action(keys_action(SshKeysAction::GenerateKey), std::nullopt));
  ASSERT_NE(form, nullptr);
  const AppAction made = form->handle_action(keys_action(SshKeysAction::SaveKey), std::nullopt);
  ::umask(old_umask);
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(made.value)) << banner_text(*form);
  const auto ssh = home_.path() / ".ssh";
  EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(ssh).permissions()) & 0777u, 0700u);
  EXPECT_TRUE(std::filesystem::exists(ssh / "id_ed25519.pub"));
}

}  // namespace
}  // namespace vexa::app
