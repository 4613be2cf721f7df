// The SSH keys pages: the list of the program's own keys (make, import, show, rename, delete),
// one key's public half to copy, the form that names a new key, the rename form and the import
// form. Every operation goes
// through the services' key store; without one the pages say that the device keeps no keys.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/page.h"
#include "app/model/text_document.h"
#include "app/pages/page_opener.h"
#include "base/secret_buffer.h"
#include "base/text_ids.h"
#include "base/text_field.h"
#include "transport/ssh_key_store.h"

namespace vexa::transport {
class SshServices;
}

namespace vexa::app {


inline constexpr std::uint8_t kSshKeysFamily = 3;
enum class SshKeysAction : std::uint8_t {
  ShowPublicKey = 0,
  RenameKey = 1,
  AskDeleteKey = 2,
  DeleteKey = 3,
  GenerateKey = 4,
  ImportKey = 5,
  CopyPublicKey = 6,
  SaveKey = 7,
  PasteKey = 8,
  ClearKey = 9,
  AskClearForm = 10,
  ClearForm = 11,
  GenerateRsaKey = 12,
};

// What the generate, rename and import pages leave for the list's next poll.
using SshKeysNotice = std::shared_ptr<std::optional<std::string>>;

class SshKeysPage final : public Page {
 public:
  explicit SshKeysPage(std::shared_ptr<transport::SshServices> services);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::vector<ListItem> list_items() const override;
  std::string empty_message() const override;
  std::vector<FooterButton> buttons() const override;
  PageAction item_action(std::size_t row) const override;
  std::vector<MenuEntry> item_menu(std::size_t row) const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  // The pages above it closed: read the store again and show what they left.
  void on_resume() override;

  [[nodiscard]] const std::vector<transport::SshKeyRow>& rows() const { return rows_; }

 private:
  void reload();
  void set_message(std::string text, bool is_error);
  // The key store; without one the banner says the device keeps no keys.
  [[nodiscard]] transport::SshKeyStore* store_or_say();
  // The first free name made from the algorithm's name.
  [[nodiscard]] std::string next_key_name(const std::string& base_name) const;
  // The form that asks the new key's name.
  [[nodiscard]] AppAction ask_name(ssh_client::KeyAlgorithm algorithm);

  std::shared_ptr<transport::SshServices> services_;
  std::vector<transport::SshKeyRow> rows_;
  std::optional<std::string> message_;
  bool message_is_error_ = false;
  SshKeysNotice notice_ = std::make_shared<std::optional<std::string>>();
};

class PublicKeyPage final : public Page {
 public:
  PublicKeyPage(std::string name, std::string public_key);

  std::string title() const override { return name_; }
  std::optional<Banner> banner() const override;
  const TextDocument* text_document() const override { return &document_; }
  std::vector<FooterButton> buttons() const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

 private:
  std::string name_;
  std::string public_key_;
  TextDocument document_;
  std::optional<std::string> message_;
};

// A form of one name whose button asks the key store; on success it leaves its notice for the
// list and closes, else it shows the store's error.
class KeyNameForm : public Page {
 public:
  std::optional<Banner> banner() const override;
  std::vector<FormField> form_fields() const override;
  base::TextField* text_field_mut(std::size_t field) override;
  std::vector<FooterButton> buttons() const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

 protected:
  KeyNameForm(std::shared_ptr<transport::SshServices> services, SshKeysNotice notice, const std::string& name,
              base::TextId button);

 private:
  // The notice for the list, or the store's error text.
  [[nodiscard]] virtual std::expected<std::string, std::string> save(transport::SshKeyStore& store,
                                                                     const std::string& name) = 0;

  std::shared_ptr<transport::SshServices> services_;
  SshKeysNotice notice_;
  base::TextField name_field_;
  base::TextId button_;
  std::optional<std::string> message_;
};

// Names a new key before the store makes it: the name starts as the one OpenSSH tries for the
// algorithm (or the first free one made from it); a name already taken is the store's error.
class GenerateKeyPage final : public KeyNameForm {
 public:
  GenerateKeyPage(std::shared_ptr<transport::SshServices> services, SshKeysNotice notice,
                  ssh_client::KeyAlgorithm algorithm, const std::string& name);
  std::string title() const override;

 private:
  std::expected<std::string, std::string> save(transport::SshKeyStore& store, const std::string& name) override;

  ssh_client::KeyAlgorithm algorithm_;
};

class RenameKeyPage final : public KeyNameForm {
 public:
  RenameKeyPage(std::shared_ptr<transport::SshServices> services, SshKeysNotice notice, const std::string& name,
                std::uint64_t key_id);
  std::string title() const override;

 private:
  std::expected<std::string, std::string> save(transport::SshKeyStore& store, const std::string& name) override;

  std::uint64_t key_id_ = 0;
};

class ImportKeyPage final : public Page {
 public:
  ImportKeyPage(std::shared_ptr<transport::SshServices> services, SshKeysNotice notice);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::vector<FormField> form_fields() const override;
  std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  base::TextField* text_field_mut(std::size_t field) override;
  std::vector<FooterButton> buttons() const override;
  void accept_text(std::string text) override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

  [[nodiscard]] transport::KeyStatus key_status() const;

 private:
  [[nodiscard]] AppAction save();

  std::shared_ptr<transport::SshServices> services_;
  SshKeysNotice notice_;
  base::TextField name_field_;
  base::TextField passphrase_field_;
  base::SecretBuffer key_text_;
  std::optional<std::string> message_;
};

// How a launch of the page applet builds the page.
PageOpener ssh_keys_page_opener(std::shared_ptr<transport::SshServices> services);

}  // namespace vexa::app
