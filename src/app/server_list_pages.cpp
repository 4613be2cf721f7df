#include "app/server_list_pages.h"

#include <utility>

#include "app/app_action.h"
#include "app/ssh_servers_page.h"
#include "base/text.h"

namespace vexa::app {

using base::TextId;

namespace {

PageAction server_action(ServersAction action) { return PageAction{kServersFamily, static_cast<std::uint8_t>(action)}; }

}  // namespace

HomePage::HomePage(std::shared_ptr<transport::SshServices> services, bool plain)
    : services_(std::move(services)), plain_(plain) {
  reload();
}

void HomePage::reload() {
  if (plain_) return;
  auto listed = services_->catalog().list_servers();
  servers_ = listed ? std::move(*listed) : std::vector<transport::ServerListEntry>{};
}

std::string HomePage::title() const { return std::string(base::text(plain_ ? TextId::HomeTitle : TextId::ServersTitle)); }

std::vector<ListItem> HomePage::list_items() const { return server_list_items(servers_, TextId::SshKind); }

std::string HomePage::empty_message() const {
  if (!plain_ && services_->catalog().capabilities()[0]) return std::string(base::text(TextId::NoServersYet));
  return std::string(base::text(TextId::PressPlusToOpen));
}

PageAction HomePage::item_action(std::size_t row) const {
  if (row >= servers_.size()) return {};
  return server_action(ServersAction::Terminal);
}

std::vector<MenuEntry> HomePage::item_menu(std::size_t row) const {
  if (row >= servers_.size()) return {};
  return server_row_menu();
}

AppAction HomePage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  if (action.tag != kServersFamily || !selection || *selection >= servers_.size()) return AppAction::None{};
  // The home page has no banner: a server that cannot be opened opens nothing.
  auto opened = server_row_action(services_, static_cast<ServersAction>(action.code), servers_[*selection]);
  return opened ? std::move(*opened) : AppAction::None{};
}

FilesPage::FilesPage(std::shared_ptr<transport::SshServices> services) : services_(std::move(services)) { reload(); }

void FilesPage::reload() {
  auto listed = services_->catalog().list_servers();
  if (!listed) {
    banner_ = std::move(listed.error());
    return;
  }
  servers_ = std::move(*listed);
  banner_.reset();
}

std::string FilesPage::title() const { return std::string(base::text(TextId::FilesTitle)); }

std::optional<Banner> FilesPage::banner() const {
  if (!banner_) return std::nullopt;
  return Banner{*banner_, Banner::kWarning};
}

std::vector<ListItem> FilesPage::list_items() const { return server_list_items(servers_, TextId::SftpTitle); }

std::string FilesPage::empty_message() const { return std::string(base::text(TextId::NoSavedServers)); }

PageAction FilesPage::item_action(std::size_t row) const {
  if (row >= servers_.size()) return {};
  return server_action(ServersAction::Files);
}

std::vector<MenuEntry> FilesPage::item_menu(std::size_t row) const {
  if (row >= servers_.size()) return {};
  return server_row_menu();
}

AppAction FilesPage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  if (action.tag != kServersFamily || !selection || *selection >= servers_.size()) return AppAction::None{};
  auto opened = server_row_action(services_, static_cast<ServersAction>(action.code), servers_[*selection]);
  if (!opened) {
    banner_ = std::move(opened.error());
    return AppAction::None{};
  }
  return std::move(*opened);
}

}  // namespace vexa::app
