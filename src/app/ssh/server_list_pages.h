// The two other lists of the saved SSH servers: the home page a session shows when it has
// nothing else (in desktop mode only "Press + to open a session"), and the Files page, where a
// row opens that server's remote folders. Both share the servers page's rows, menu and actions
// through one base, and its reading of the catalog off the UI thread; they differ in what a row
// opens and in how they tell of failures.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/page.h"
#include "app/ssh/server_list_reading.h"
#include "app/ssh/ssh_servers_page.h"
#include "base/text_ids.h"
#include "transport/ssh_services.h"

namespace vexa::app {

class ServerListPage : public Page {
 public:
  std::vector<ListItem> list_items() const override;
  PageAction item_action(std::size_t row) const override;
  std::vector<MenuEntry> item_menu(std::size_t row) const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  void on_resume() override { reload(); }
  bool is_refreshing() const override { return reading_.pending(); }
  AppAction on_task_result(std::optional<PageEvent>& event) override;

  virtual void reload() = 0;

 protected:
  // kind: the rows' kind text; opens: what activating a row does.
  ServerListPage(std::shared_ptr<transport::SshServices> services, base::TextId kind, ServersAction opens);
  // Asks for the catalog's servers; read_ends takes them, or why they could not be read.
  void read_servers() { reading_.start(*services_); }
  virtual void read_ends(std::expected<transport::ServerListing, std::string> listed) = 0;
  // A server the user chose could not be opened.
  virtual void opening_failed(std::string why) = 0;
  [[nodiscard]] const std::vector<transport::ServerListEntry>& servers() const {
    return listing_.servers;
  }

  std::shared_ptr<transport::SshServices> services_;
  transport::ServerListing listing_;

 private:
  ServerListReading reading_;
  base::TextId kind_;
  ServersAction opens_;
};

class HomePage final : public ServerListPage {
 public:
  // plain: desktop mode, where the home page lists nothing.
  HomePage(std::shared_ptr<transport::SshServices> services, bool plain);

  std::string title() const override;
  std::string empty_message() const override;
  void reload() override;

 private:
  // A failure lists nothing, and what was left unread is not told: the servers page says why.
  void read_ends(std::expected<transport::ServerListing, std::string> listed) override;
  // The home page has no banner: a server that cannot be opened opens nothing.
  void opening_failed(std::string) override {}

  bool plain_ = false;
};

class FilesPage final : public ServerListPage {
 public:
  explicit FilesPage(std::shared_ptr<transport::SshServices> services);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::string empty_message() const override;
  void reload() override { read_servers(); }

 private:
  // A success clears the banner (what it left unread shows instead); a failure keeps the rows
  // and shows why.
  void read_ends(std::expected<transport::ServerListing, std::string> listed) override;
  void opening_failed(std::string why) override { banner_ = std::move(why); }

  std::optional<std::string> banner_;
};

}  // namespace vexa::app
