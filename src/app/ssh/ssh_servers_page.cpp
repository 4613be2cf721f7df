/*
 * Shows the saved SSH servers and turns clicks on them into pages or tabs. A reading is started on
 * construction and on each resume; its result arrives later in on_task_result, which replaces the
 * listing that rows, menus and actions are drawn from. Row actions go through server_row_action,
 * which resolves the server against that same listing. Failures come back as text and end up in
 * the banner. What the catalog can do, asked through `capabilities()`, decides whether Add, Edit
 * and the known hosts button appear.
 */
#include "app/ssh/ssh_servers_page.h"

#include <utility>

#include "app/model/app_action.h"
#include "app/ssh/forwards_page.h"
#include "app/ssh/known_hosts_page.h"
#include "app/ssh/server_form_page.h"
#include "base/markup.h"
#include "base/text.h"

namespace vexa::app {

using base::TextId;

// With user "ann", host "fe80::1" and port 2222 the result is "ann@[fe80::1]:2222"; with no user,
// host "box" and port 22 it is just "box".
std::string format_endpoint_text(std::string_view user, std::string_view host, std::uint16_t port) {
  std::string address;
  if (!user.empty()) {
    address += user;
    address += '@';
  }
  // A colon in the host means an IPv6 address; without brackets its last group could not be told
  // from a port.
  if (host.find(':') != std::string_view::npos) {
    address += '[';
    address += host;
    address += ']';
  } else {
    address += host;
  }
  if (port != 22) {
    address += ':';
    address += std::to_string(port);
  }
  return address;
}

std::string server_entry_detail(const transport::ServerListEntry& entry) {
  std::string address = format_endpoint_text(entry.user, entry.host, entry.port);
  if (entry.can_sign_in) return address;
  return base::text_format(TextId::SignInMissing, {{"address", address}});
}

std::vector<ListItem> server_list_items(const std::vector<transport::ServerListEntry>& servers, TextId badge) {
  std::vector<ListItem> items;
  items.reserve(servers.size());
  for (const transport::ServerListEntry& entry : servers) {
    ListItem item;
    item.title = entry.name;
    item.detail = server_entry_detail(entry);
    item.subtitle = base::text_string(badge);
    items.push_back(std::move(item));
  }
  return items;
}

// The action is stored as a plain code, which handle_action casts back to ServersAction.
std::vector<MenuEntry> server_row_menu() {
  const auto entry = [](TextId label, ServersAction action) {
    return MenuEntry{base::text_string(label),
                     PageAction{kServersFamily, static_cast<std::uint8_t>(action)}};
  };
  return {entry(TextId::TerminalTitle, ServersAction::Terminal), entry(TextId::MenuFiles, ServersAction::Files),
          entry(TextId::PortForwardingTitle, ServersAction::PortForwarding)};
}

std::expected<AppAction, std::string> server_row_action(
    const std::shared_ptr<transport::SshServices>& services,
    const transport::ServerListing& listing, ServersAction action,
    const transport::ServerListEntry& entry) {
  Applet applet = Applet::Terminal;
  switch (action) {
    case ServersAction::Terminal: break;
    case ServersAction::Files: applet = Applet::RemoteFiles; break;
    // Returns before the sign-in check below, so the forwards page opens even for a server with no
    // way to sign in.
    case ServersAction::PortForwarding: return AppAction::PushPage{std::make_unique<ForwardsPage>(services, entry)};
    // Takes the actions that belong to no row and any code outside the enum, which a cast from a
    // byte can produce.
    default: return AppAction::None{};
  }
  if (!entry.can_sign_in) {
    return std::unexpected(base::text_format(TextId::ServerSignInMissing, {{"name", base::emphasize(entry.name)}}));
  }
  // `entry` must come from `listing`, since its id is looked up there. Failure text is passed on
  // to the caller unchanged.
  auto target = services->catalog().resolve_listed(listing, entry.id);
  if (!target) return std::unexpected(std::move(target.error()));
  LaunchRequest request;
  request.title = entry.name;
  request.applet = applet;
  request.target = LaunchTarget{std::make_shared<const ssh_client::SshTarget>(std::move(*target))};
  // The tab shows at once: the list goes, as after any launch from the launcher.
  return AppAction::CloseThen{std::move(request)};
}

ServersPage::ServersPage(std::shared_ptr<transport::SshServices> services, const std::filesystem::path& config_path)
    : services_(std::move(services)),
      empty_text_(base::text_format(TextId::NoServersInConfig, {{"path", config_path.string()}})),
      hint_text_(base::text_format(TextId::AddServersInConfig, {{"path", config_path.string()}})) {
  reload();
}

// Only starts the reading; the current rows stay until a result replaces them.
void ServersPage::reload() { reading_.start(*services_); }

// Two layers are unpacked: an empty optional means there is nothing to apply, and the expected
// inside holds either the listing or an error. On an error `listing_` is not touched, so the old
// rows stay usable.
AppAction ServersPage::on_task_result(std::optional<PageEvent>& event) {
  auto listed = reading_.take(event);
  if (!listed) return {};
  if (!*listed) {
    set_error(std::move(listed->error()));
    return {};
  }
  listing_ = std::move(**listed);
  return {};
}

void ServersPage::set_error(std::string text) { message_ = Banner{std::move(text), Banner::kWarning}; }

std::string ServersPage::title() const { return base::text_string(TextId::ServersTitle); }

// A failure shows over what the last reading left out.
std::optional<Banner> ServersPage::banner() const {
  if (message_) return message_;
  if (listing_.unread) return Banner{*listing_.unread, Banner::kWarning};
  return std::nullopt;
}

std::vector<ListItem> ServersPage::list_items() const {
  return server_list_items(servers(), TextId::SshKind);
}

std::string ServersPage::empty_message() const {
  // Checked first because the list is also empty during the first reading, when it would be wrong
  // to say there are no servers.
  if (reading_.pending()) return base::text_string(TextId::ServersReading);
  if (services_->catalog().capabilities()[0]) return base::text_string(TextId::NoServersYet);
  return empty_text_;
}

std::optional<std::string> ServersPage::description() const {
  // An empty list gets no hint, as the empty message already names the configuration file when
  // servers cannot be added here.
  if (services_->catalog().capabilities()[0] || servers().empty()) return std::nullopt;
  return hint_text_;
}

PageAction ServersPage::item_action(std::size_t row) const {
  // A row past the end gets a default action instead of one that points at no server.
  if (row >= servers().size()) return {};
  return PageAction{kServersFamily, static_cast<std::uint8_t>(ServersAction::Terminal)};
}

std::vector<MenuEntry> ServersPage::item_menu(std::size_t row) const {
  if (row >= servers().size()) return {};
  std::vector<MenuEntry> menu = server_row_menu();
  // Edit is added here rather than in server_row_menu, so other lists that share that menu do not
  // offer it.
  if (services_->catalog().capabilities()[0]) {
    menu.push_back({base::text_string(TextId::Edit), PageAction{kServersFamily, static_cast<std::uint8_t>(ServersAction::Edit)}});
  }
  return menu;
}

std::vector<FooterButton> ServersPage::buttons() const {
  std::vector<FooterButton> buttons;
  if (services_->catalog().capabilities()[2]) {
    buttons.push_back({PageAction{kServersFamily, static_cast<std::uint8_t>(ServersAction::KnownHosts)},
                       base::text_string(TextId::KnownHostsTitle)});
  }
  if (services_->catalog().capabilities()[0]) {
    buttons.push_back({PageAction{kServersFamily, static_cast<std::uint8_t>(ServersAction::Add)},
                       base::text_string(TextId::AddServer)});
  }
  return buttons;
}

AppAction ServersPage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  if (action.tag != kServersFamily) return AppAction::None{};
  if (action.code == static_cast<std::uint8_t>(ServersAction::KnownHosts)) {
    return AppAction::PushPage{std::make_unique<KnownHostsPage>(services_)};
  }
  const bool add = action.code == static_cast<std::uint8_t>(ServersAction::Add);
  // Every action except Add needs a valid row from here on, and this check is what makes the later
  // `servers()[*selection]` lookups valid. Known hosts needs no row either, so it is handled
  // above.
  if (!add && (!selection || *selection >= servers().size())) return AppAction::None{};
  if (add || action.code == static_cast<std::uint8_t>(ServersAction::Edit)) {
    // No id asks for a new server's form; Edit passes the id of the selected row.
    auto form = open_server_form(services_, add ? std::nullopt : std::optional(servers()[*selection].id));
    if (!form) {
      set_error(std::move(form.error()));
      return AppAction::None{};
    }
    // Success can still carry a null page; then nothing opens and no banner is set.
    if (!*form) return AppAction::None{};
    return AppAction::PushPage{std::move(*form)};
  }
  // The row and the listing passed here both come from `listing_`, as server_row_action requires.
  auto opened = server_row_action(services_, listing_, static_cast<ServersAction>(action.code),
                                  servers()[*selection]);
  if (!opened) {
    set_error(std::move(opened.error()));
    return AppAction::None{};
  }
  // Has to be moved, because an action that pushes a page owns it through a unique_ptr.
  return std::move(*opened);
}

}  // namespace vexa::app
