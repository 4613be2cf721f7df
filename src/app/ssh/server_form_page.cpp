/*
 * Shows and saves the form for one SSH server, new or already listed, and parses the address typed
 * into it. The fields on show depend on the sign-in choice, and every method that takes a field
 * index resolves it through the same `fields()` list. Choices and buttons come back as actions to
 * `handle_action`, which changes the form's state or starts a save or a removal. A save checks the
 * input, writes the profile, moves the forwards of a renamed server and then hands a typed secret
 * to the store. In that last case the page stays open until `on_task_result` receives the answer.
 */
#include "app/ssh/server_form_page.h"

#include <algorithm>
#include <utility>

#include "app/model/app_action.h"
#include "app/model/close_then.h"
#include "app/model/page_event.h"
#include "app/pages/session_details.h"
#include "app/ssh/ssh_servers_page.h"
#include "base/markup.h"
#include "base/secret_buffer.h"
#include "base/text.h"
#include "ssh_client/ssh_target.h"
#include "ssh_client/text_rules.h"
#include "transport/openssh_config.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

using base::TextId;
using transport::SignInChoice;
namespace code = server_form_action;

std::string text_of(TextId id) { return base::text_string(id); }

// `value` carries a server id, a key id or a sign-in choice, which `handle_action` reads back
// according to the code.
PageAction form_action(std::uint8_t action_code, std::uint64_t value = 0) {
  PageAction action{kServerFormFamily, action_code};
  action.value = value;
  return action;
}

TextId sign_in_label(SignInChoice choice) {
  switch (choice) {
    case SignInChoice::Password: return TextId::SignInPassword;
    case SignInChoice::Key: return TextId::SignInKey;
    case SignInChoice::Interactive: return TextId::SignInInteractive;
    case SignInChoice::None: break;
  }
  return TextId::SignInNone;
}

// Zero parses as a number but gets a message of its own; text that does not parse gets the one
// about the range.
std::expected<std::uint16_t, std::string> port_of(std::string_view text) {
  const auto port = transport::parse_config_port(text);
  if (!port) return std::unexpected(text_of(TextId::PortRange));
  if (*port == 0) return std::unexpected(text_of(TextId::PortZero));
  return *port;
}

}  // namespace

// Reads user@host with an optional port: "ann@box:2200" gives ann, box and 2200, and "ann@box"
// gives port 22. Errors are texts ready for the banner.
std::expected<ServerAddress, std::string> parse_server_address(std::string_view text) {
  const std::string_view address = ssh_client::trim_white_space(text);
  if (address.empty()) return std::unexpected(text_of(TextId::AddressMissing));
  // The last "@" separates the two parts, so a user name may hold one itself: "a@b@host" gives the
  // user "a@b".
  const std::size_t at = address.rfind('@');
  if (at == std::string_view::npos || ssh_client::trim_white_space(address.substr(0, at)).empty()) {
    return std::unexpected(text_of(TextId::AddressNeedsUser));
  }
  ServerAddress out{std::string(address.substr(0, at)), {}, 22};
  const std::string_view rest = address.substr(at + 1);
  std::string_view host = rest;
  // Brackets set an IPv6 address apart from its port: "[::1]:2222" gives host "::1" and port 2222.
  // Only a colon and a port may follow the closing bracket.
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return std::unexpected(text_of(TextId::PortRange));
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::unexpected(text_of(TextId::PortRange));
      auto port = port_of(after.substr(1));
      if (!port) return std::unexpected(std::move(port.error()));
      out.port = *port;
    }
  } else if (const std::size_t colon = rest.rfind(':');
             colon != std::string_view::npos && rest.substr(0, colon).find(':') == std::string_view::npos) {
    // Reached only when the text has exactly one colon. A bare "::1" has more, so it stays whole
    // as the host with port 22.
    host = rest.substr(0, colon);
    auto port = port_of(rest.substr(colon + 1));
    if (!port) return std::unexpected(std::move(port.error()));
    out.port = *port;
  }
  // Checked after the port is split off, so "ann@:22" is caught here too.
  if (ssh_client::trim_white_space(host).empty()) return std::unexpected(text_of(TextId::AddressNeedsHost));
  out.host = std::string(host);
  return out;
}

// Lists that cannot be read are left empty and the form opens all the same. A saved profile then
// replaces the defaults. The password field is not filled, since `save` takes an empty one as no
// change.
ServerFormPage::ServerFormPage(std::shared_ptr<transport::SshServices> services,
                               std::optional<std::pair<std::uint64_t, transport::ServerProfile>> saved)
    : services_(std::move(services)) {
  if (auto listed = services_->catalog().list_servers()) jump_candidates_ = std::move(*listed);
  if (transport::SshKeyStore* store = services_->key_store()) {
    if (auto listed = store->list_keys()) keys_ = std::move(*listed);
  }
  // Comes before the saved profile is applied, so a server that signs in another way still has a
  // key preselected if the user switches to keys.
  choose_first_key();
  if (!saved) return;
  transport::ServerProfile& profile = saved->second;
  server_id_ = saved->first;
  // A server must not be offered as its own jump host.
  std::erase_if(jump_candidates_, [&](const transport::ServerListEntry& entry) { return entry.id == saved->first; });
  address_ = base::TextField(format_endpoint_text(profile.user, profile.host, profile.port));
  name_ = base::TextField(profile.name);
  if (!profile.key_path.empty()) {
    // The profile stores a path while the form works with ids, so the listed key with that path is
    // looked up. A path that is not listed goes into the text field, and the empty id makes
    // `fields()` show that field.
    const auto listed = std::ranges::find(keys_, profile.key_path, &transport::SshKeyRow::extra_text);
    key_id_ = listed != keys_.end() ? std::optional(listed->id) : std::nullopt;
    if (!key_id_) key_path_ = base::TextField(profile.key_path);
  }
  sign_in_ = profile.sign_in;
  // Kept even when the list no longer holds that server; `form_fields` then says so instead of
  // showing no jump host.
  jump_server_id_ = profile.jump_server;
}

// With no keys the id is empty, which stands for a key file given by its path.
void ServerFormPage::choose_first_key() {
  key_id_ = keys_.empty() ? std::nullopt : std::optional(keys_.front().id);
}

// Null means either that a key file is used or that the id is not in the list. The pointer goes
// into `keys_` and holds only while that list is unchanged.
const transport::SshKeyRow* ServerFormPage::chosen_key() const {
  if (!key_id_) return nullptr;
  const auto found = std::ranges::find(keys_, *key_id_, &transport::SshKeyRow::id);
  return found != keys_.end() ? &*found : nullptr;
}

// The order here defines the field indexes that `form_fields`, `field_choices` and
// `text_field_mut` share. The list changes with the sign-in choice and the chosen key, so an index
// taken before such a change may mean another field afterwards.
std::vector<ServerFormPage::Field> ServerFormPage::fields() const {
  std::vector<Field> shown{Field::Name, Field::Address, Field::SignIn};
  if (sign_in_ == SignInChoice::Key) {
    shown.push_back(Field::Key);
    if (!key_id_) shown.push_back(Field::KeyFile);
  } else if (sign_in_ != SignInChoice::None) {
    shown.push_back(Field::Password);
  }
  // A jump server already set keeps the field visible even with no candidates, so the user can
  // still choose none.
  if (!jump_candidates_.empty() || jump_server_id_) shown.push_back(Field::Jump);
  return shown;
}

std::string ServerFormPage::title() const { return text_of(TextId::ServerFormTitle); }

std::optional<Banner> ServerFormPage::banner() const { return message_; }

// The inputs are pointers to this page's own text fields, so the result must not outlive the page.
std::vector<FormField> ServerFormPage::form_fields() const {
  std::vector<FormField> out;
  for (const Field field : fields()) {
    FormField f;
    f.kind = FormField::Kind::TextInput;
    switch (field) {
      case Field::Name:
        f.input = &name_;
        f.label = text_of(TextId::Name);
        break;
      case Field::Address:
        f.input = &address_;
        f.label = text_of(TextId::Address);
        f.hint = text_of(TextId::AddressHint);
        break;
      case Field::SignIn:
        f.kind = FormField::Kind::Dropdown;
        f.label = text_of(TextId::SignInWith);
        f.value = text_of(sign_in_label(sign_in_));
        break;
      case Field::Password:
        f.input = &secret_;
        f.flags = FormField::kMasked;
        f.label = text_of(TextId::SignInPassword);
        if (sign_in_ == SignInChoice::Interactive) f.hint = text_of(TextId::SignInInteractiveHint);
        break;
      case Field::Key: {
        f.kind = FormField::Kind::Dropdown;
        f.label = text_of(TextId::SignInKey);
        const transport::SshKeyRow* key = chosen_key();
        f.value = key != nullptr ? key->name : text_of(TextId::KeyFile);
        break;
      }
      case Field::KeyFile:
        f.input = &key_path_;
        f.label = text_of(TextId::KeyFile);
        break;
      case Field::Jump: {
        f.kind = FormField::Kind::Dropdown;
        f.label = text_of(TextId::JumpHost);
        const auto jump = std::find_if(jump_candidates_.begin(), jump_candidates_.end(),
                                       [&](const transport::ServerListEntry& s) { return s.id == jump_server_id_; });
        // Three cases: no jump host set, one found among the candidates, and an id that no
        // candidate has.
        f.value = !jump_server_id_                ? text_of(TextId::JumpHostNone)
                  : jump != jump_candidates_.end() ? jump->name
                                                   : text_of(TextId::JumpHostNoLongerSaved);
        break;
      }
    }
    out.push_back(std::move(f));
  }
  return out;
}

// None for an index out of range and for the text fields, which have nothing to pick from.
std::optional<std::vector<FieldChoice>> ServerFormPage::field_choices(std::size_t field) const {
  const std::vector<Field> shown = fields();
  if (field >= shown.size()) return std::nullopt;
  std::vector<FieldChoice> choices;
  switch (shown[field]) {
    case Field::SignIn:
      for (const SignInChoice choice :
           {SignInChoice::Password, SignInChoice::Key, SignInChoice::Interactive, SignInChoice::None}) {
        // The enum travels as its number; `handle_action` checks the range before casting it back.
        choices.push_back({text_of(sign_in_label(choice)), form_action(code::kSignIn, static_cast<std::uint64_t>(choice))});
      }
      return choices;
    case Field::Key:
      for (const transport::SshKeyRow& key : keys_) choices.push_back({key.name, form_action(code::kKey, key.id)});
      // Offered after the listed keys, however many there are; picking it clears the key id and
      // brings up the path field.
      choices.push_back({text_of(TextId::KeyFile), form_action(code::kKeyFile)});
      return choices;
    case Field::Jump:
      choices.push_back({text_of(TextId::JumpHostNone), form_action(code::kJumpDirect)});
      for (const transport::ServerListEntry& server : jump_candidates_) {
        choices.push_back({server.name, form_action(code::kJumpServer, server.id)});
      }
      return choices;
    default: return std::nullopt;
  }
}

// Dropdowns and indexes out of range give null, so the caller must check before writing. Typing
// goes straight into the field that `save` reads later.
base::TextField* ServerFormPage::text_field_mut(std::size_t field) {
  const std::vector<Field> shown = fields();
  if (field >= shown.size()) return nullptr;
  switch (shown[field]) {
    case Field::Address: return &address_;
    case Field::Name: return &name_;
    case Field::Password: return &secret_;
    case Field::KeyFile: return &key_path_;
    default: return nullptr;
  }
}

std::vector<FooterButton> ServerFormPage::buttons() const {
  std::vector<FooterButton> buttons{{form_action(code::kSave), text_of(TextId::Save), FooterButton::kPrimary}};
  // Only a server that has been saved can be deleted.
  if (server_id_) buttons.push_back({form_action(code::kDelete), text_of(TextId::Delete)});
  buttons.push_back({form_action(code::kClear), text_of(TextId::Clear)});
  return buttons;
}

AppAction ServerFormPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kServerFormFamily) return {};
  switch (action.code) {
    case code::kJumpDirect: jump_server_id_.reset(); return {};
    case code::kJumpServer: jump_server_id_ = action.value; return {};
    case code::kSignIn:
      // None is taken as the highest choice; a larger number is ignored instead of becoming an
      // enum value that does not exist.
      if (action.value <= static_cast<std::uint64_t>(SignInChoice::None)) sign_in_ = static_cast<SignInChoice>(action.value);
      return {};
    case code::kKey:
      // An id that is not in the list is ignored and the earlier choice stays.
      if (std::ranges::find(keys_, action.value, &transport::SshKeyRow::id) != keys_.end()) key_id_ = action.value;
      return {};
    case code::kKeyFile: key_id_.reset(); return {};
    case code::kSave: return save();
    case code::kDelete: {
      // Asks first: nothing is removed until the prompt sends the confirmed action back to this
      // page.
      if (!server_id_) return {};
      const std::string name(ssh_client::trim_white_space(base::text_field_text(name_)));
      return AppAction::Prompt{text_of(TextId::DeleteServerTitle),
                               base::text_format(TextId::DeleteServerBody, {{"name", base::emphasize(name)}}),
                               text_of(TextId::Delete),
                               PromptAction::RunPageAction{std::nullopt, form_action(code::kDeleteConfirmed)}};
    }
    case code::kDeleteConfirmed:
      return remove();
    case code::kClear:
      return AppAction::Prompt{text_of(TextId::ClearFormTitle), text_of(TextId::ClearFormBody), text_of(TextId::Clear),
                               PromptAction::RunPageAction{std::nullopt, form_action(code::kClearConfirmed)}};
    case code::kClearConfirmed: clear(); return {};
    default: return {};
  }
}

// Returns the inputs to those of a new form but keeps `server_id_`, so a form opened on a saved
// server still belongs to that server afterwards.
void ServerFormPage::clear() {
  for (base::TextField* field : {&address_, &name_, &secret_, &key_path_}) base::text_field_clear(*field);
  sign_in_ = SignInChoice::Password;
  choose_first_key();
  jump_server_id_.reset();
  message_.reset();
}

AppAction ServerFormPage::remove() {
  if (!server_id_) return {};
  // Its forwards go with it (stopped first), or a new server of that name would take them over.
  if (auto removed = services_->forwards().remove_forwards(services_->catalog(), *server_id_); !removed) {
    // The page stays open with the reason, and no ServerRemoved request is sent.
    message_ = Banner{std::move(removed.error()), Banner::kWarning};
    return {};
  }
  return close_then(PageRequest::ServerRemoved{*server_id_});
}

// Everything that can be refused from the input alone is checked before the catalog is written.
// The later steps can still fail, and each failure leaves the form open with its text in the
// banner.
AppAction ServerFormPage::save() {
  const auto fail = [this](std::string text) {
    message_ = Banner{std::move(text), Banner::kWarning};
    return AppAction{};
  };
  const std::string address_text = base::text_field_text(address_);
  auto address = parse_server_address(address_text);
  if (!address) return fail(std::move(address.error()));
  transport::ServerProfile profile;
  const std::string name_text = base::text_field_text(name_);
  const std::string_view name = ssh_client::trim_white_space(name_text);
  // A blank name falls back to the address as typed, so "ann@box:2200" becomes the server's name.
  profile.name = std::string(name.empty() ? ssh_client::trim_white_space(address_text) : name);
  profile.user = std::move(address->user);
  profile.host = std::move(address->host);
  profile.port = address->port;
  profile.sign_in = sign_in_;
  ssh_client::SecretString secret;
  // For a key or no sign-in the secret stays empty, so text left in the hidden password field is
  // not sent to the store.
  if (sign_in_ == SignInChoice::Password || sign_in_ == SignInChoice::Interactive) {
    std::string typed = base::text_field_text(secret_);
    secret = ssh_client::SecretString(typed);
    // The plain copy is overwritten once SecretString has been built from it; the other way round
    // would keep a blank secret.
    base::wipe_secret_text(typed);
  }
  if (sign_in_ == SignInChoice::Key) {
    const transport::SshKeyRow* key = chosen_key();
    profile.key_path = key != nullptr ? key->extra_text : base::text_field_text(key_path_);
  }
  profile.jump_server = jump_server_id_;
  auto checked = transport::validate_server_profile(std::move(profile));
  if (!checked) return fail(std::move(checked.error()));
  // The id is derived from the name, so a changed name can mean a new id; the comparison with
  // `server_id_` below detects a rename that way.
  const std::uint64_t id = ssh_client::server_id_of(checked->name);
  // Copied now because `checked` is moved into the catalog, while the name is needed again for the
  // secret.
  const std::string saved_name = checked->name;
  // Carries the old id and the new one; for a server saved for the first time both are the same.
  PageRequest::ServerSaved followed{server_id_.value_or(id), id, saved_name};
  if (auto saved = services_->catalog().save_server(std::move(*checked)); !saved) return fail(std::move(saved.error()));
  // A rename saves the server under its new name, its forwards follow, and the old block goes.
  if (server_id_ && *server_id_ != id) {
    // A failure in either step returns with `server_id_` still holding the old id, so the next
    // Save sees the rename again and repeats these steps.
    if (auto moved = services_->forwards().follow_renamed_server(*server_id_, id); !moved) return fail(std::move(moved.error()));
    if (auto removed = services_->catalog().remove_server(*server_id_); !removed) return fail(std::move(removed.error()));
  }
  // The form may stay open while the password is stored or after that fails. From here on it edits
  // the server just saved, so another Save under the same name is not taken for a rename.
  server_id_ = id;
  // An empty secret on an edit keeps the one kept before.
  if (secret.empty()) return close_then(std::move(followed));
  // The store may take long or never answer: the form waits for its event, the App goes on.
  auto [number, cancel] = keeping_.renew();
  // The number ties the later PasswordKeptResult to this save; `on_task_result` takes no other.
  services_->keep_secret(number, saved_name, std::move(secret));
  message_ = Banner{text_of(TextId::SavingPassword), Banner::kInfo};
  // Reports the saved server at once but does not close the page, which happens when the secret is
  // stored.
  return AppAction::Request{std::move(followed)};
}

// An event of another type, or one for a request this form is not waiting for, is left in place
// for the caller. One that matches is consumed by the reset.
AppAction ServerFormPage::on_task_result(std::optional<PageEvent>& event) {
  auto* result = event ? std::get_if<PasswordKeptResult>(&*event) : nullptr;
  if (result == nullptr || !keeping_.take(result->request)) return {};
  // Moved out before the reset, because `result` points into the event.
  auto kept = std::move(result->kept);
  event.reset();
  message_.reset();
  if (kept) return AppAction::ClosePage{};
  // The rest is saved: the form says so and stays until the user leaves it.
  message_ = Banner{base::text_format(TextId::PasswordNotKept, {{"reason", std::move(kept.error())}}),
                    Banner::kWarning};
  return {};
}

// Three outcomes: a page, an error text when the saved profile cannot be loaded, and a null page
// when the catalog's first capability is off. A caller must check the pointer as well as the
// expected.
std::expected<std::unique_ptr<Page>, std::string> open_server_form(
    const std::shared_ptr<transport::SshServices>& services, std::optional<std::uint64_t> server_id) {
  if (!services->catalog().capabilities()[0]) return nullptr;
  if (!server_id) return std::make_unique<ServerFormPage>(services, std::nullopt);
  auto profile = services->catalog().load_server(*server_id);
  if (!profile) return std::unexpected(std::move(profile.error()));
  return std::make_unique<ServerFormPage>(services, std::make_pair(*server_id, std::move(*profile)));
}

std::unique_ptr<Page> server_edit_page(const std::shared_ptr<transport::SshServices>& services,
                                       std::uint64_t server_id) {
  auto form = open_server_form(services, server_id);
  // A null page counts as a value here and is passed on as null; only a load error goes on to the
  // read-only view.
  if (form) return std::move(*form);
  const std::optional<transport::ServerListEntry> listed = services->find_server(server_id);
  // The list may still know a server whose profile failed to load. Its name and address are then
  // shown with the error as a notice, and a server that is not listed gives null.
  if (!listed) return nullptr;
  std::vector<std::pair<std::string, std::string>> rows{
      {text_of(TextId::Name), listed->name},
      {text_of(TextId::Address), format_endpoint_text(listed->user, listed->host, listed->port)}};
  return std::make_unique<SessionDetailsPage>(listed->name, std::move(rows),
                                              Banner{std::move(form.error()), Banner::kInfo});
}

}  // namespace vexa::app
