/*
 * Shows saved servers as rows on two pages, home and files, over a shared base that handles rows,
 * menus and actions. Both read the servers when they are made, except a plain home page. The
 * answer comes later through on_task_result, which passes it to the page's own read_ends, and that
 * decides what happens to listing_ and to an error.
 */
#include "app/ssh/server_list_pages.h"

#include <utility>

#include "app/model/app_action.h"
#include "base/text.h"

namespace vexa::app {

using base::TextId;

ServerListPage::ServerListPage(std::shared_ptr<transport::SshServices> services, TextId kind, ServersAction opens)
    : services_(std::move(services)), kind_(kind), opens_(opens) {}

AppAction ServerListPage::on_task_result(std::optional<PageEvent>& event) {
  if (auto listed = reading_.take(event)) read_ends(std::move(*listed));
  return {};
}

std::vector<ListItem> ServerListPage::list_items() const {
  return server_list_items(servers(), kind_);
}

PageAction ServerListPage::item_action(std::size_t row) const {
  if (row >= servers().size()) return {};
  return PageAction{kServersFamily, static_cast<std::uint8_t>(opens_)};
}

std::vector<MenuEntry> ServerListPage::item_menu(std::size_t row) const {
  if (row >= servers().size()) return {};
  return server_row_menu();
}

AppAction ServerListPage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  // The row is checked again here, since a new listing may have become shorter than the selection.
  if (action.tag != kServersFamily || !selection || *selection >= servers().size())
    return AppAction::None{};
  auto opened = server_row_action(services_, listing_, static_cast<ServersAction>(action.code),
                                  servers()[*selection]);
  if (!opened) {
    // The error goes to the page and None keeps it open.
    opening_failed(std::move(opened.error()));
    return AppAction::None{};
  }
  return std::move(*opened);
}

HomePage::HomePage(std::shared_ptr<transport::SshServices> services, bool plain)
    : ServerListPage(std::move(services), TextId::SshKind, ServersAction::Terminal), plain_(plain) {
  // Runs after plain_ is set, which reload() depends on.
  reload();
}

void HomePage::reload() {
  if (!plain_) read_servers();
}

void HomePage::read_ends(std::expected<transport::ServerListing, std::string> listed) {
  // A failed reading empties the list.
  listing_ = listed ? std::move(*listed) : transport::ServerListing{};
}

std::string HomePage::title() const {
  return base::text_string(plain_ ? TextId::HomeTitle : TextId::ServersTitle);
}

std::string HomePage::empty_message() const {
  // Asked first, so that an unfinished reading is not shown as having no servers.
  if (is_refreshing()) return base::text_string(TextId::ServersReading);
  if (!plain_ && services_->catalog().capabilities()[0])
    return base::text_string(TextId::NoServersYet);
  return base::text_string(TextId::PressPlusToOpen);
}

FilesPage::FilesPage(std::shared_ptr<transport::SshServices> services)
    : ServerListPage(std::move(services), TextId::SftpTitle, ServersAction::Files) {
  reload();
}

void FilesPage::read_ends(std::expected<transport::ServerListing, std::string> listed) {
  if (!listed) {
    banner_ = std::move(listed.error());
    // Leaves before listing_ is touched, so the rows read earlier stay under the warning.
    return;
  }
  listing_ = std::move(*listed);
  // Also replaces the text of an earlier failure. It is read from listing_ because listed has been
  // moved from.
  banner_ = listing_.unread;
}

std::string FilesPage::title() const { return base::text_string(TextId::FilesTitle); }

std::optional<Banner> FilesPage::banner() const {
  if (!banner_) return std::nullopt;
  return Banner{*banner_, Banner::kWarning};
}

std::string FilesPage::empty_message() const {
  return base::text_string(is_refreshing() ? TextId::ServersReading : TextId::NoSavedServers);
}

}  // namespace vexa::app
