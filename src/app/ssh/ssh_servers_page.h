// The servers page: the saved SSH servers of the catalog (the Host entries of the user's
// OpenSSH configuration), read again off the UI thread each time it shows (the page shows at
// once, reading, and its rows come with the result); activating a row opens an SSH terminal
// tab for that server, resolved from the same reading. Also the address texts, rows, menu and row
// actions every server list shares.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/page.h"
#include "app/ssh/server_list_reading.h"
#include "base/text_ids.h"
#include "transport/ssh_services.h"

namespace vexa::app {

// "user@host[:port]": the host in brackets when it holds ':', the user and '@' only when the
// user is not empty, the port only when it is not 22.
[[nodiscard]] std::string format_endpoint_text(std::string_view user, std::string_view host, std::uint16_t port);

// A row's detail: the address, prefixed by "Sign-in missing · " for a server with no way to
// sign in.
[[nodiscard]] std::string server_entry_detail(const transport::ServerListEntry& entry);

inline constexpr std::uint8_t kServersFamily = 8;
// The actions of the servers family; Terminal, Files and PortForwarding act on a row.
enum class ServersAction : std::uint8_t { Terminal = 0, Files = 1, KnownHosts = 5, PortForwarding = 6, Add = 7, Edit = 8 };

// One row per server: its name, its address and the badge.
[[nodiscard]] std::vector<ListItem> server_list_items(const std::vector<transport::ServerListEntry>& servers,
                                                      base::TextId badge);
// Terminal, Files, Port Forwarding: the menu of every server row.
[[nodiscard]] std::vector<MenuEntry> server_row_menu();
// What a row's action opens: a shell or folder browser tab for the server (resolved from the
// listing that holds it), or its forwards; the text for the banner when the server cannot be
// reached that way.
[[nodiscard]] std::expected<AppAction, std::string> server_row_action(
    const std::shared_ptr<transport::SshServices>& services,
    const transport::ServerListing& listing, ServersAction action,
    const transport::ServerListEntry& entry);

class ServersPage final : public Page {
 public:
  // config_path: the OpenSSH configuration the empty page and its hint name.
  ServersPage(std::shared_ptr<transport::SshServices> services, const std::filesystem::path& config_path);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::vector<ListItem> list_items() const override;
  std::string empty_message() const override;
  std::optional<std::string> description() const override;
  PageAction item_action(std::size_t row) const override;
  std::vector<MenuEntry> item_menu(std::size_t row) const override;
  std::vector<FooterButton> buttons() const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  void on_resume() override { reload(); }
  bool is_refreshing() const override { return reading_.pending(); }
  AppAction on_task_result(std::optional<PageEvent>& event) override;

  // Reads the servers again; a failure keeps the rows and shows why.
  void reload();
  [[nodiscard]] const std::vector<transport::ServerListEntry>& servers() const {
    return listing_.servers;
  }

 private:
  void set_error(std::string text);

  std::shared_ptr<transport::SshServices> services_;
  ServerListReading reading_;
  transport::ServerListing listing_;
  std::optional<Banner> message_;
  std::string empty_text_;
  std::string hint_text_;
};

}  // namespace vexa::app
