/*
 * Reads the saved servers from the catalog and turns them into page rows, row menus and app
 * actions. The shared base holds the list and the action a row opens with: a terminal for the home
 * page, files for the Files page. Both pages load in their constructors, and rows, menus and
 * actions index that same list until the next reload, so row numbers are checked against its
 * current size.
 */
#include "app/server_list_pages.h"

#include <utility>

#include "app/app_action.h"
#include "base/text.h"

namespace vexa::app {

using base::TextId;

ServerListPage::ServerListPage(std::shared_ptr<transport::SshServices> services, TextId kind, ServersAction opens)
    : services_(std::move(services)), kind_(kind), opens_(opens) {}

// The list is replaced only by a successful read; on failure the old rows stay and the caller
// decides what becomes of them.
std::expected<void, std::string> ServerListPage::read_servers() {
  auto listed = services_->catalog().list_servers();
  if (!listed) return std::unexpected(std::move(listed.error()));
  servers_ = std::move(*listed);
  return {};
}

std::vector<ListItem> ServerListPage::list_items() const { return server_list_items(servers_, kind_); }

PageAction ServerListPage::item_action(std::size_t row) const {
  if (row >= servers_.size()) return {};
  return PageAction{kServersFamily, static_cast<std::uint8_t>(opens_)};
}

std::vector<MenuEntry> ServerListPage::item_menu(std::size_t row) const {
  if (row >= servers_.size()) return {};
  return server_row_menu();
}

AppAction ServerListPage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  if (action.tag != kServersFamily || !selection || *selection >= servers_.size()) return AppAction::None{};
  auto opened = server_row_action(services_, static_cast<ServersAction>(action.code), servers_[*selection]);
  if (!opened) {
    // The error is reported through the page and the App gets no action.
    opening_failed(std::move(opened.error()));
    return AppAction::None{};
  }
  return std::move(*opened);
}

HomePage::HomePage(std::shared_ptr<transport::SshServices> services, bool plain)
    : ServerListPage(std::move(services), TextId::SshKind, ServersAction::Terminal), plain_(plain) {
  reload();
}

void HomePage::reload() {
  // Plain mode never reads the catalog, so its list stays empty.
  if (plain_) return;
  if (!read_servers()) servers_.clear();
}

std::string HomePage::title() const { return std::string(base::text(plain_ ? TextId::HomeTitle : TextId::ServersTitle)); }

std::string HomePage::empty_message() const {
  if (!plain_ && services_->catalog().capabilities()[0]) return std::string(base::text(TextId::NoServersYet));
  return std::string(base::text(TextId::PressPlusToOpen));
}

FilesPage::FilesPage(std::shared_ptr<transport::SshServices> services)
    : ServerListPage(std::move(services), TextId::SftpTitle, ServersAction::Files) {
  reload();
}

void FilesPage::reload() {
  // Unlike the home page, a failed read here leaves the earlier rows usable beneath the banner.
  auto read = read_servers();
  if (!read) {
    banner_ = std::move(read.error());
    return;
  }
  banner_.reset();
}

std::string FilesPage::title() const { return std::string(base::text(TextId::FilesTitle)); }

std::optional<Banner> FilesPage::banner() const {
  if (!banner_) return std::nullopt;
  return Banner{*banner_, Banner::kWarning};
}

std::string FilesPage::empty_message() const { return std::string(base::text(TextId::NoSavedServers)); }

}  // namespace vexa::app
