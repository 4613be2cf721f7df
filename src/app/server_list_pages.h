// The two other lists of the saved SSH servers: the home page a session shows when it has
// nothing else (in desktop mode only "Press + to open a session"), and the Files page, where a
// row opens that server's remote folders. Both share the servers page's rows, menu and actions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/page.h"
#include "transport/ssh_services.h"

namespace vexa::app {

class HomePage final : public Page {
 public:
  // plain: desktop mode, where the home page lists nothing.
  HomePage(std::shared_ptr<transport::SshServices> services, bool plain);

  std::string title() const override;
  std::vector<ListItem> list_items() const override;
  std::string empty_message() const override;
  PageAction item_action(std::size_t row) const override;
  std::vector<MenuEntry> item_menu(std::size_t row) const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  void on_resume() override { reload(); }

  // A failure lists nothing; the servers page says why.
  void reload();

 private:
  std::shared_ptr<transport::SshServices> services_;
  std::vector<transport::ServerListEntry> servers_;
  bool plain_ = false;
};

class FilesPage final : public Page {
 public:
  explicit FilesPage(std::shared_ptr<transport::SshServices> services);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::vector<ListItem> list_items() const override;
  std::string empty_message() const override;
  PageAction item_action(std::size_t row) const override;
  std::vector<MenuEntry> item_menu(std::size_t row) const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  void on_resume() override { reload(); }

  // A success clears the banner; a failure keeps the rows and shows why.
  void reload();

 private:
  std::shared_ptr<transport::SshServices> services_;
  std::vector<transport::ServerListEntry> servers_;
  std::optional<std::string> banner_;
};

}  // namespace vexa::app
