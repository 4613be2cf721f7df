// The known hosts pages: the list of trusted host keys (the user's OpenSSH known_hosts file, read
// and written by the known-hosts store), one entry's page with its line to copy, and the page
// that adds an entry typed or pasted by the user.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/page.h"
#include "app/model/text_document.h"
#include "app/pages/page_opener.h"
#include "base/text_field.h"
#include "transport/known_hosts.h"
#include "transport/server_catalog.h"

namespace vexa::transport {
class SshServices;
}

namespace vexa::app {


// The action codes of the known hosts family, one table for the three pages.
inline constexpr std::uint8_t kKnownHostsFamily = 4;
namespace known_host_action {
inline constexpr std::uint8_t kInfo = 0;             // list: activating a row, row menu
inline constexpr std::uint8_t kForget = 1;           // list: row menu
inline constexpr std::uint8_t kForgetConfirmed = 2;  // list: the question's answer
inline constexpr std::uint8_t kAdd = 3;              // list: button
inline constexpr std::uint8_t kRefresh = 4;          // list: button
inline constexpr std::uint8_t kCopy = 5;             // entry page: button
inline constexpr std::uint8_t kSave = 6;             // add page: button
inline constexpr std::uint8_t kPaste = 7;            // add page: button
}  // namespace known_host_action

// The add page's outcome, shown by the list when it is current again.
using KnownHostsMessage = std::shared_ptr<std::optional<std::string>>;

class KnownHostsPage final : public Page {
 public:
  explicit KnownHostsPage(std::shared_ptr<transport::SshServices> services);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::vector<ListItem> list_items() const override;
  std::string empty_message() const override;
  std::vector<FooterButton> buttons() const override;
  PageAction item_action(std::size_t row) const override;
  std::vector<MenuEntry> item_menu(std::size_t row) const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  void on_resume() override;

  [[nodiscard]] const std::vector<transport::KnownHostEntry>& rows() const { return rows_; }

 private:
  void reload();
  [[nodiscard]] AppAction forget_question(const transport::KnownHostEntry& entry, std::size_t row);

  std::shared_ptr<transport::SshServices> services_;
  std::vector<transport::KnownHostEntry> rows_;
  std::optional<std::string> banner_;
  bool banner_is_error_ = false;
  KnownHostsMessage message_ = std::make_shared<std::optional<std::string>>();
};

class KnownHostEntryPage final : public Page {
 public:
  explicit KnownHostEntryPage(transport::KnownHostEntry entry);

  std::string title() const override { return host_label_; }
  std::optional<Banner> banner() const override;
  const TextDocument* text_document() const override { return &document_; }
  std::vector<FooterButton> buttons() const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

 private:
  transport::KnownHostEntry entry_;
  std::string host_label_;
  TextDocument document_;
  std::optional<std::string> message_;
};

class AddKnownHostPage final : public Page {
 public:
  AddKnownHostPage(std::shared_ptr<transport::SshServices> services, KnownHostsMessage message);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::vector<FormField> form_fields() const override;
  base::TextField* text_field_mut(std::size_t field) override;
  std::vector<FooterButton> buttons() const override;
  void accept_text(std::string text) override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

  [[nodiscard]] std::string entry_text() const { return base::text_field_text(entry_text_); }

 private:
  [[nodiscard]] AppAction save(const std::string& typed);

  std::shared_ptr<transport::SshServices> services_;
  KnownHostsMessage shared_message_;
  base::TextField entry_text_;
  std::optional<std::string> message_;
};

// A key type as a row's badge: every leading "ssh-" removed.
[[nodiscard]] std::string key_type_badge(std::string_view key_type);

// The host as the list compares it with saved servers: trimmed, brackets dropped, ASCII lower.
[[nodiscard]] std::string known_host_match_key(std::string_view host);

// How a launch of the page applet builds the page.
PageOpener known_hosts_page_opener(std::shared_ptr<transport::SshServices> services);

}  // namespace vexa::app
