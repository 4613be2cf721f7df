/*
 * Lists trusted host keys, shows one entry for copying, and adds or forgets entries through the
 * known-hosts store. The list page holds a snapshot of the store's rows, and row numbers from the
 * screen index that snapshot, so it reloads after each forget and whenever it is resumed.
 * Forgetting takes two actions: a question that names the affected servers, then a confirmed
 * action that carries the same row. The add page reports success through a string shared with the
 * list, which shows it on resume, while refusals stay in the add page's own banner.
 */
#include "app/ssh/known_hosts_page.h"

#include <algorithm>
#include <utility>

#include "app/model/app_action.h"
#include "base/ascii.h"
#include "base/markup.h"
#include "base/secret_buffer.h"
#include "base/text.h"
#include "transport/ssh_services.h"
#include "unicode/white_space.h"

namespace vexa::app {
namespace {

using base::TextId;
namespace code = known_host_action;

// The most servers the forget question names.
constexpr std::size_t kNamedServers = 6;
// The example entry the add page's refusals end with.
constexpr std::string_view kExampleEntry = "server.example.com ssh-ed25519 AAAA…";

std::string text_of(TextId id) { return base::text_string(id); }

PageAction known_host_page_action(std::uint8_t action) { return PageAction{kKnownHostsFamily, action}; }

}  // namespace

// For example "ssh-rsa" becomes "rsa", while a type without the prefix, such as
// "ecdsa-sha2-nistp256", comes back unchanged.
std::string key_type_badge(std::string_view key_type) {
  while (key_type.starts_with("ssh-")) key_type.remove_prefix(4);
  return std::string(key_type);
}

// Both sides of the comparison in forget_question go through this, so " [FE80::1] " and "fe80::1"
// match. White space is trimmed first, because a bracket behind a space would not be found at the
// end of the text.
std::string known_host_match_key(std::string_view host) {
  host = unicode::trim_white_space(host);
  while (host.starts_with('[')) host.remove_prefix(1);
  while (host.ends_with(']')) host.remove_suffix(1);
  std::string key(host);
  for (char& c : key) c = base::ascii_lower(c);
  return key;
}

KnownHostsPage::KnownHostsPage(std::shared_ptr<transport::SshServices> services) : services_(std::move(services)) {
  reload();
}

// A failed read empties the rows, so no stale entry can be selected, and turns the banner into a
// warning. A successful read leaves the banner alone, which lets handle_action set its outcome
// before calling this.
void KnownHostsPage::reload() {
  auto listed = services_->known_hosts().list_known_hosts();
  if (!listed) {
    rows_.clear();
    banner_ = std::move(listed.error());
    banner_is_error_ = true;
    return;
  }
  rows_ = std::move(*listed);
}

std::string KnownHostsPage::title() const { return text_of(TextId::KnownHostsTitle); }

std::optional<Banner> KnownHostsPage::banner() const {
  if (!banner_) return std::nullopt;
  return Banner{*banner_, banner_is_error_ ? Banner::kWarning : Banner::kInfo};
}

// Items keep the order of rows_, one for one, because handle_action and item_menu use the row
// number as an index into rows_.
std::vector<ListItem> KnownHostsPage::list_items() const {
  std::vector<ListItem> items;
  items.reserve(rows_.size());
  for (const transport::KnownHostEntry& entry : rows_) {
    ListItem item;
    item.title = transport::host_port_label(entry);
    item.detail = entry.fingerprint;
    item.subtitle = key_type_badge(entry.key_type);
    items.push_back(std::move(item));
  }
  return items;
}

std::string KnownHostsPage::empty_message() const { return text_of(TextId::NoKnownHosts); }

std::vector<FooterButton> KnownHostsPage::buttons() const {
  return {{known_host_page_action(code::kAdd), text_of(TextId::Add)},
          {known_host_page_action(code::kRefresh), text_of(TextId::Refresh)}};
}

PageAction KnownHostsPage::item_action(std::size_t) const { return known_host_page_action(code::kInfo); }

std::vector<MenuEntry> KnownHostsPage::item_menu(std::size_t row) const {
  if (row >= rows_.size()) return {};
  return {{text_of(TextId::Info), known_host_page_action(code::kInfo)},
          {text_of(TextId::Forget), known_host_page_action(code::kForget)}};
}

AppAction KnownHostsPage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  if (action.tag != kKnownHostsFamily) return {};
  // Each action of this family first drops the previous outcome, since reload() does not clear it
  // on success.
  banner_.reset();
  std::optional<transport::KnownHostEntry> entry;
  // The entry is copied out, so it does not depend on rows_, which reload() replaces. A missing or
  // out-of-range selection leaves it empty, and the cases that need a row then do nothing.
  if (selection && *selection < rows_.size()) entry = rows_[*selection];
  switch (action.code) {
    case code::kInfo:
      if (!entry) return {};
      return AppAction::PushPage{std::make_unique<KnownHostEntryPage>(*entry)};
    case code::kForget:
      if (!entry) return {};
      return forget_question(*entry, *selection);
    case code::kForgetConfirmed: {
      if (!entry) return {};
      const std::string host = base::emphasize(transport::host_port_label(*entry));
      // The result has three outcomes: an error, true when the key was removed, and false when it
      // was already gone. The last two both show as information, not as a warning.
      auto forgot = services_->known_hosts().forget_known_host(entry->host, entry->port, entry->key_type);
      if (forgot) {
        banner_ = base::text_format(*forgot ? TextId::RemovedHostKey : TextId::HostKeyAlreadyRemoved, {{"host", host}});
        banner_is_error_ = false;
      } else {
        banner_ = std::move(forgot.error());
        banner_is_error_ = true;
      }
      // Reloading comes after the banner is set, so a failed read replaces the forget outcome with
      // its own error.
      reload();
      return {};
    }
    case code::kAdd: return AppAction::PushPage{std::make_unique<AddKnownHostPage>(services_, message_)};
    case code::kRefresh: reload(); return {};
    default: return {};
  }
}

// Builds the confirmation without removing anything. If the saved servers cannot be listed, the
// error goes to the banner and no question is asked, as the text could not say which servers use
// the key.
AppAction KnownHostsPage::forget_question(const transport::KnownHostEntry& entry, std::size_t row) {
  const std::string host = known_host_match_key(entry.host);
  auto servers = services_->catalog().list_servers();
  if (!servers) {
    banner_ = std::move(servers.error());
    banner_is_error_ = true;
    return {};
  }
  std::vector<std::string> names;
  for (const transport::ServerListEntry& server : *servers) {
    // The port must match as well as the host: a server on port 2222 is not named when the entry
    // is for port 22.
    if (server.port == entry.port && known_host_match_key(server.host) == host) names.push_back(server.name);
  }
  // Names sort without regard to ASCII case, with the exact text as tie-breaker. That puts
  // identical names side by side, which std::unique needs, while "Web" and "web" both stay.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = base::ascii_upper_text(a);
    const std::string ub = base::ascii_upper_text(b);
    return ua != ub ? ua < ub : a < b;
  });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string message =
      base::text_format(TextId::ForgetHostBody, {{"host", base::emphasize(transport::host_port_label(entry))}});
  if (!names.empty()) {
    message.append("\n\n").append(text_of(TextId::HostUsedByServers));
    for (std::size_t i = 0; i < names.size() && i < kNamedServers; ++i) message.append("\n").append(base::emphasize(names[i]));
    // With eight names, six are listed and the closing line counts the other 2.
    if (names.size() > kNamedServers) {
      message.append("\n").append(base::text_format(TextId::AndMoreCount, {{"count", std::to_string(names.size() - kNamedServers)}}));
    }
    message.append("\n\n").append(text_of(TextId::ForgetHostConsequence));
  }
  // The prompt carries the row, because the confirmed action looks the entry up again from its
  // selection.
  return AppAction::Prompt{text_of(TextId::ForgetHostTitle), std::move(message), text_of(TextId::Forget),
                           PromptAction::RunPageAction{row, known_host_page_action(code::kForgetConfirmed)}};
}

void KnownHostsPage::on_resume() {
  reload();
  // The outer pointer is shared with the add page; the inner optional says whether a message
  // waits. Exchanging it for nullopt shows each message once, and doing so after reload() lets it
  // replace a banner set there.
  if (*message_) {
    banner_ = *std::exchange(*message_, std::nullopt);
    banner_is_error_ = false;
  }
}

// The label and document read entry_, not the parameter, which has been moved from by then. This
// relies on entry_ being declared before them in the class.
KnownHostEntryPage::KnownHostEntryPage(transport::KnownHostEntry entry)
    : entry_(std::move(entry)),
      host_label_(transport::host_port_label(entry_)),
      document_(new_text_document({transport::known_host_line(entry_)}, true)) {}

std::optional<Banner> KnownHostEntryPage::banner() const {
  if (!message_) return std::nullopt;
  return Banner{*message_, Banner::kInfo};
}

std::vector<FooterButton> KnownHostEntryPage::buttons() const {
  return {{known_host_page_action(code::kCopy), text_of(TextId::Copy), FooterButton::kPrimary}};
}

AppAction KnownHostEntryPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kKnownHostsFamily || action.code != code::kCopy) return {};
  message_ = base::text_format(TextId::CopiedKnownHostEntry, {{"host", base::emphasize(host_label_)}});
  return AppAction::CopyText{transport::known_host_line(entry_)};
}

AddKnownHostPage::AddKnownHostPage(std::shared_ptr<transport::SshServices> services, KnownHostsMessage message)
    : services_(std::move(services)), shared_message_(std::move(message)) {}

std::string AddKnownHostPage::title() const { return text_of(TextId::AddKnownHost); }

std::optional<Banner> AddKnownHostPage::banner() const {
  if (!message_) return std::nullopt;
  return Banner{*message_, Banner::kWarning};
}

std::vector<FormField> AddKnownHostPage::form_fields() const {
  FormField field;
  field.kind = FormField::Kind::TextInput;
  // The field points at the page's own member, so the returned form must not outlive the page.
  field.input = &entry_text_;
  field.label = text_of(TextId::KnownHostEntryLabel);
  return {field};
}

base::TextField* AddKnownHostPage::text_field_mut(std::size_t field) { return field == 0 ? &entry_text_ : nullptr; }

std::vector<FooterButton> AddKnownHostPage::buttons() const {
  return {{known_host_page_action(code::kSave), text_of(TextId::Save), FooterButton::kPrimary},
          {known_host_page_action(code::kPaste), text_of(TextId::Paste)}};
}

void AddKnownHostPage::accept_text(std::string text) {
  // The trimmed view points into text, so text may be wiped only after the field has been built
  // from it. An empty paste leaves the field as it was and only sets the message.
  const std::string_view trimmed = unicode::trim_white_space(text);
  if (trimmed.empty()) {
    message_ = text_of(TextId::ClipboardHasNoText);
  } else {
    message_.reset();
    // Assigning wipes the old text and its history.
    entry_text_ = base::TextField(trimmed);
  }
  base::wipe_secret_text(text);
}

AppAction AddKnownHostPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kKnownHostsFamily) return {};
  if (action.code == code::kPaste) return AppAction::PasteToPage{};
  if (action.code != code::kSave) return {};
  // What was typed may be a key: the copy is wiped whatever the outcome.
  std::string typed = base::text_field_text(entry_text_);
  AppAction answer = save(typed);
  base::wipe_secret_text(typed);
  return answer;
}

// The checks run from most to least sensitive: a private key is refused before anything reaches
// the store, then a public key without a host name. Refusals other than the private key leave the
// typed text in place for correction.
AppAction AddKnownHostPage::save(const std::string& typed) {
  if (transport::looks_like_private_key(typed)) {
    // A private key never stays in the field.
    base::text_field_clear(entry_text_);
    message_ = text_of(TextId::KnownHostNotPrivateKey) + std::string(kExampleEntry);
    return {};
  }
  if (transport::is_bare_public_key(typed)) {
    message_ = text_of(TextId::KnownHostNeedsName) + std::string(kExampleEntry);
    return {};
  }
  auto added = services_->known_hosts().add_known_host(typed);
  if (!added) {
    message_ = std::move(added.error());
    return {};
  }
  *shared_message_ = base::text_format(TextId::TrustedHostKey, {{"host", base::emphasize(transport::host_port_label(*added))}});
  // The message is stored before the page closes, ready for the list's on_resume().
  return AppAction::ClosePage{};
}

PageOpener known_hosts_page_opener(std::shared_ptr<transport::SshServices> services) {
  return [services = std::move(services)](const LaunchRequest&) -> std::unique_ptr<Page> {
    // The page's constructor reads the store at once through services, so a null pointer must be
    // stopped here.
    if (services == nullptr) return nullptr;
    return std::make_unique<KnownHostsPage>(services);
  };
}

}  // namespace vexa::app
