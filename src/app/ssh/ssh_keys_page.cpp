#include "app/ssh/ssh_keys_page.h"

#include <utility>

#include "app/model/app_action.h"
#include "app/ssh/known_hosts_page.h"
#include "base/ascii.h"
#include "base/markup.h"
#include "base/text.h"
#include "transport/known_hosts.h"
#include "transport/ssh_services.h"
#include "unicode/white_space.h"

namespace vexa::app {
namespace {

using base::TextId;
using transport::KeyStatus;

std::string text_of(TextId id) { return base::text_string(id); }

PageAction keys_action(SshKeysAction action) { return PageAction{kSshKeysFamily, static_cast<std::uint8_t>(action)}; }

std::string no_keys_here() { return text_of(TextId::NoSshKeysOnDevice); }

FormField text_input(const base::TextField& field, TextId label, bool masked) {
  FormField out;
  out.kind = FormField::Kind::TextInput;
  out.input = &field;
  out.label = text_of(label);
  if (masked) out.flags = FormField::kMasked;
  return out;
}

TextId status_text(KeyStatus status) {
  switch (status) {
    case KeyStatus::NotSet: return TextId::KeyNotSet;
    case KeyStatus::Valid: return TextId::KeyValid;
    case KeyStatus::NeedsPassphrase: return TextId::KeyNeedsPassphrase;
    case KeyStatus::PublicKey: return TextId::KeyIsPublic;
    case KeyStatus::Invalid: break;
  }
  return TextId::KeyInvalid;
}

// The whole text of a field; the copy may be a secret, so the caller wipes it.
struct FieldCopy {
  explicit FieldCopy(const base::TextField& field) : text(base::text_field_text(field)) {}
  FieldCopy(const FieldCopy&) = delete;
  FieldCopy& operator=(const FieldCopy&) = delete;
  ~FieldCopy() { base::wipe_secret_text(text); }
  std::string text;
};

}  // namespace

SshKeysPage::SshKeysPage(std::shared_ptr<transport::SshServices> services) : services_(std::move(services)) {
  reload();
}

void SshKeysPage::set_message(std::string text, bool is_error) {
  message_ = std::move(text);
  message_is_error_ = is_error;
}

void SshKeysPage::reload() {
  transport::SshKeyStore* store = services_->key_store();
  if (store == nullptr) {
    rows_.clear();
    set_message(no_keys_here(), true);
    return;
  }
  auto listed = store->list_keys();
  if (!listed) {
    rows_.clear();
    set_message(std::move(listed.error()), true);
    return;
  }
  rows_ = std::move(*listed);
}

void SshKeysPage::on_resume() {
  reload();
  if (*notice_) set_message(*std::exchange(*notice_, std::nullopt), false);
}

std::string SshKeysPage::title() const { return text_of(TextId::SshKeysTitle); }

std::optional<Banner> SshKeysPage::banner() const {
  if (!message_) return std::nullopt;
  return Banner{*message_, message_is_error_ ? Banner::kWarning : Banner::kInfo};
}

std::vector<ListItem> SshKeysPage::list_items() const {
  std::vector<ListItem> items;
  items.reserve(rows_.size());
  for (const transport::SshKeyRow& row : rows_) {
    ListItem item;
    item.title = row.name;
    item.detail = row.detail;
    item.subtitle = key_type_badge(row.key_type);
    items.push_back(std::move(item));
  }
  return items;
}

std::string SshKeysPage::empty_message() const { return text_of(TextId::NoSshKeys); }

std::vector<FooterButton> SshKeysPage::buttons() const {
  return {{keys_action(SshKeysAction::GenerateKey), text_of(TextId::Generate),
           rows_.empty() ? FooterButton::kPrimary : FooterButton::kPlain},
          {keys_action(SshKeysAction::GenerateRsaKey), text_of(TextId::GenerateRsa)},
          {keys_action(SshKeysAction::ImportKey), text_of(TextId::Import)}};
}

PageAction SshKeysPage::item_action(std::size_t) const { return keys_action(SshKeysAction::ShowPublicKey); }

std::vector<MenuEntry> SshKeysPage::item_menu(std::size_t) const {
  return {{text_of(TextId::PublicKey), keys_action(SshKeysAction::ShowPublicKey)},
          {text_of(TextId::Rename), keys_action(SshKeysAction::RenameKey)},
          {text_of(TextId::Delete), keys_action(SshKeysAction::AskDeleteKey)}};
}

std::string SshKeysPage::next_key_name(const std::string& base_name) const {
  const auto taken = [this](const std::string& name) {
    const std::string upper = base::ascii_upper_text(name);
    for (const transport::SshKeyRow& row : rows_) {
      if (base::ascii_upper_text(row.name) == upper) return true;
    }
    return false;
  };
  if (!taken(base_name)) return base_name;
  for (int number = 2; number <= 999; ++number) {
    std::string name = base_name + "-" + std::to_string(number);
    if (!taken(name)) return name;
  }
  return base_name;
}

transport::SshKeyStore* SshKeysPage::store_or_say() {
  transport::SshKeyStore* store = services_->key_store();
  if (store == nullptr) set_message(no_keys_here(), true);
  return store;
}

AppAction SshKeysPage::ask_name(ssh_client::KeyAlgorithm algorithm) {
  if (store_or_say() == nullptr) return {};
  const bool rsa = algorithm == ssh_client::KeyAlgorithm::Rsa4096;
  return AppAction::PushPage{std::make_unique<GenerateKeyPage>(services_, notice_, algorithm,
                                                               next_key_name(rsa ? "id_rsa" : "id_ed25519"))};
}

AppAction SshKeysPage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  if (action.tag != kSshKeysFamily) return {};
  message_.reset();
  const auto code = static_cast<SshKeysAction>(action.code);
  if (code == SshKeysAction::GenerateKey) return ask_name(ssh_client::KeyAlgorithm::Ed25519);
  if (code == SshKeysAction::GenerateRsaKey) return ask_name(ssh_client::KeyAlgorithm::Rsa4096);
  if (code == SshKeysAction::ImportKey) return AppAction::PushPage{std::make_unique<ImportKeyPage>(services_, notice_)};
  if (!selection || *selection >= rows_.size()) return {};
  const transport::SshKeyRow row = rows_[*selection];
  transport::SshKeyStore* store = nullptr;
  if (code == SshKeysAction::ShowPublicKey || code == SshKeysAction::DeleteKey) store = store_or_say();
  switch (code) {
    case SshKeysAction::ShowPublicKey: {
      if (store == nullptr) return {};
      auto key = store->public_key(row.id);
      if (!key) {
        set_message(std::move(key.error()), true);
        return {};
      }
      return AppAction::PushPage{std::make_unique<PublicKeyPage>(row.name, std::move(*key))};
    }
    case SshKeysAction::RenameKey:
      return AppAction::PushPage{std::make_unique<RenameKeyPage>(services_, notice_, row.name, row.id)};
    case SshKeysAction::AskDeleteKey:
      return AppAction::Prompt{text_of(TextId::DeleteKeyTitle),
                               base::text_format(TextId::DeleteKeyBody, {{"name", base::emphasize(row.name)}}),
                               text_of(TextId::Delete),
                               PromptAction::RunPageAction{selection, keys_action(SshKeysAction::DeleteKey)}};
    case SshKeysAction::DeleteKey: {
      if (store == nullptr) return {};
      auto deleted = store->delete_key(row.id);
      if (!deleted) {
        set_message(std::move(deleted.error()), true);
      } else if (*deleted) {
        set_message(base::text_format(TextId::DeletedKey, {{"name", base::emphasize(row.name)}}), false);
      } else {
        set_message(text_of(TextId::KeyAlreadyDeleted), false);
      }
      reload();
      return {};
    }
    default: return {};
  }
}

PublicKeyPage::PublicKeyPage(std::string name, std::string public_key)
    : name_(std::move(name)), public_key_(std::move(public_key)), document_(new_text_document({public_key_}, true)) {}

std::optional<Banner> PublicKeyPage::banner() const {
  if (!message_) return std::nullopt;
  return Banner{*message_, Banner::kInfo};
}

std::vector<FooterButton> PublicKeyPage::buttons() const {
  return {{keys_action(SshKeysAction::CopyPublicKey), text_of(TextId::Copy), FooterButton::kPrimary}};
}

AppAction PublicKeyPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action != keys_action(SshKeysAction::CopyPublicKey)) return {};
  message_ = base::text_format(TextId::CopiedPublicKey, {{"name", base::emphasize(name_)}});
  return AppAction::CopyText{public_key_};
}

KeyNameForm::KeyNameForm(std::shared_ptr<transport::SshServices> services, SshKeysNotice notice,
                         const std::string& name, TextId button)
    : services_(std::move(services)), notice_(std::move(notice)), name_field_(name), button_(button) {}

std::optional<Banner> KeyNameForm::banner() const {
  if (!message_) return std::nullopt;
  return Banner{*message_, Banner::kWarning};
}

std::vector<FormField> KeyNameForm::form_fields() const { return {text_input(name_field_, TextId::Name, false)}; }

base::TextField* KeyNameForm::text_field_mut(std::size_t) { return &name_field_; }

std::vector<FooterButton> KeyNameForm::buttons() const {
  return {{keys_action(SshKeysAction::SaveKey), text_of(button_), FooterButton::kPrimary}};
}

AppAction KeyNameForm::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action != keys_action(SshKeysAction::SaveKey)) return {};
  transport::SshKeyStore* store = services_->key_store();
  if (store == nullptr) {
    message_ = no_keys_here();
    return {};
  }
  auto saved = save(*store, base::text_field_text(name_field_));
  if (!saved) {
    message_ = std::move(saved.error());
    return {};
  }
  *notice_ = std::move(*saved);
  return AppAction::ClosePage{};
}

GenerateKeyPage::GenerateKeyPage(std::shared_ptr<transport::SshServices> services, SshKeysNotice notice,
                                 ssh_client::KeyAlgorithm algorithm, const std::string& name)
    : KeyNameForm(std::move(services), std::move(notice), name, TextId::Generate), algorithm_(algorithm) {}

std::string GenerateKeyPage::title() const { return text_of(TextId::GenerateKeyTitle); }

std::expected<std::string, std::string> GenerateKeyPage::save(transport::SshKeyStore& store, const std::string& name) {
  auto made = store.generate_key(name, algorithm_);
  if (!made) return std::unexpected(std::move(made.error()));
  return base::text_format(TextId::GeneratedKey, {{"name", base::emphasize(made->name)}});
}

RenameKeyPage::RenameKeyPage(std::shared_ptr<transport::SshServices> services, SshKeysNotice notice,
                             const std::string& name, std::uint64_t key_id)
    : KeyNameForm(std::move(services), std::move(notice), name, TextId::Save), key_id_(key_id) {}

std::string RenameKeyPage::title() const { return text_of(TextId::RenameKey); }

std::expected<std::string, std::string> RenameKeyPage::save(transport::SshKeyStore& store, const std::string& name) {
  auto renamed = store.rename_key(key_id_, name);
  if (!renamed) return std::unexpected(std::move(renamed.error()));
  return text_of(TextId::RenamedKey);
}

ImportKeyPage::ImportKeyPage(std::shared_ptr<transport::SshServices> services, SshKeysNotice notice)
    : services_(std::move(services)), notice_(std::move(notice)) {}

std::string ImportKeyPage::title() const { return text_of(TextId::ImportKey); }

std::optional<Banner> ImportKeyPage::banner() const {
  if (!message_) return std::nullopt;
  return Banner{*message_, Banner::kWarning};
}

KeyStatus ImportKeyPage::key_status() const {
  if (transport::is_bare_public_key(key_text_.view())) return KeyStatus::PublicKey;
  transport::SshKeyStore* store = services_->key_store();
  if (store == nullptr) return KeyStatus::Invalid;
  const FieldCopy passphrase(passphrase_field_);
  return store->key_status(key_text_.view(), passphrase.text);
}

std::vector<FormField> ImportKeyPage::form_fields() const {
  FormField key;
  key.kind = FormField::Kind::Dropdown;
  key.label = text_of(TextId::PrivateKey);
  key.value = text_of(status_text(key_status()));
  return {text_input(name_field_, TextId::Name, false), std::move(key),
          text_input(passphrase_field_, TextId::Passphrase, true)};
}

std::optional<std::vector<FieldChoice>> ImportKeyPage::field_choices(std::size_t field) const {
  if (field != 1) return std::nullopt;
  return std::vector<FieldChoice>{{text_of(TextId::Paste), keys_action(SshKeysAction::PasteKey)},
                                  {text_of(TextId::Clear), keys_action(SshKeysAction::ClearKey)}};
}

base::TextField* ImportKeyPage::text_field_mut(std::size_t field) {
  if (field == 0) return &name_field_;
  if (field == 2) return &passphrase_field_;
  return nullptr;
}

std::vector<FooterButton> ImportKeyPage::buttons() const {
  return {{keys_action(SshKeysAction::SaveKey), text_of(TextId::Save), FooterButton::kPrimary},
          {keys_action(SshKeysAction::PasteKey), text_of(TextId::Paste)},
          {keys_action(SshKeysAction::AskClearForm), text_of(TextId::Clear)}};
}

void ImportKeyPage::accept_text(std::string text) {
  std::optional<TextId> refusal;
  transport::SshKeyStore* store = services_->key_store();
  if (unicode::trim_white_space(text).empty()) {
    refusal = TextId::PastePrivateKeyFirst;
  } else if (transport::is_bare_public_key(text)) {
    refusal = TextId::PastedPublicKey;
  } else if (store == nullptr) {
    refusal = TextId::NotPrivateKey;
  } else {
    const FieldCopy passphrase(passphrase_field_);
    switch (store->key_status(text, passphrase.text)) {
      case KeyStatus::NotSet: refusal = TextId::PastePrivateKeyFirst; break;
      case KeyStatus::PublicKey: refusal = TextId::PastedPublicKey; break;
      case KeyStatus::Invalid: refusal = TextId::NotPrivateKey; break;
      case KeyStatus::Valid:
      case KeyStatus::NeedsPassphrase: break;
    }
  }
  if (refusal) {
    message_ = text_of(*refusal);
  } else {
    message_.reset();
    key_text_.wipe();
    key_text_.replace(0, 0, text);
  }
  base::wipe_secret_text(text);
}

AppAction ImportKeyPage::save() {
  if (unicode::trim_white_space(key_text_.view()).empty()) {
    message_ = text_of(TextId::SetPrivateKeyFirst);
    return {};
  }
  transport::SshKeyStore* store = services_->key_store();
  if (store == nullptr) {
    message_ = no_keys_here();
    return {};
  }
  const FieldCopy name(name_field_);
  const FieldCopy passphrase(passphrase_field_);
  auto imported = store->import_key(name.text, key_text_.view(), passphrase.text);
  if (!imported) {
    message_ = std::move(imported.error());
    return {};
  }
  *notice_ = base::text_format(TextId::ImportedKey, {{"name", base::emphasize(imported->name)}});
  return AppAction::ClosePage{};
}

AppAction ImportKeyPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kSshKeysFamily) return {};
  message_.reset();
  switch (static_cast<SshKeysAction>(action.code)) {
    case SshKeysAction::SaveKey: return save();
    case SshKeysAction::PasteKey: return AppAction::PasteToPage{};
    case SshKeysAction::ClearKey: key_text_.wipe(); return {};
    case SshKeysAction::AskClearForm:
      return AppAction::Prompt{text_of(TextId::ClearFormTitle), text_of(TextId::ClearFormBody), text_of(TextId::Clear),
                               PromptAction::RunPageAction{std::nullopt, keys_action(SshKeysAction::ClearForm)}};
    case SshKeysAction::ClearForm:
      // Assigning wipes the old text and its history.
      name_field_ = base::TextField();
      passphrase_field_ = base::TextField();
      key_text_.wipe();
      return {};
    default: return {};
  }
}

PageOpener ssh_keys_page_opener(std::shared_ptr<transport::SshServices> services) {
  return [services = std::move(services)](const LaunchRequest&) -> std::unique_ptr<Page> {
    if (services == nullptr) return nullptr;
    return std::make_unique<SshKeysPage>(services);
  };
}

}  // namespace vexa::app
