// The port forwards page: the saved forwards (of one server, or of all) with their live states,
// and the commands on them. States are never cached: rows, buttons and menus read them from the
// forward manager each time. The page also asks the host-key question of a forward the user
// started here, once per start, or opens the sign-in page for it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/model/page.h"
#include "app/pages/page_opener.h"
#include "ssh_client/ssh_error.h"
#include "transport/forward_manager.h"
#include "transport/saved_forward.h"
#include "transport/server_catalog.h"

namespace vexa::transport {
class SshServices;
}

namespace vexa::app {


// What the list shares with the forms it opens (UI thread only).
struct ForwardsShared {
  // The form's outcome, shown by the list when it is current again.
  std::optional<std::string> message;
  // Forwards whose failure was shown; a new start allows the next one.
  std::set<std::uint64_t> announced_failures;
  // Forwards started from these pages: only they raise a question.
  std::set<std::uint64_t> user_started;
};

class ForwardsPage final : public Page {
 public:
  // Scoped to the server when one is given.
  ForwardsPage(std::shared_ptr<transport::SshServices> services,
               std::optional<transport::ServerListEntry> server);

  std::string title() const override { return title_; }
  PageAction refresh_action() const override;
  std::optional<Banner> banner() const override;
  std::vector<ListItem> list_items() const override;
  std::string empty_message() const override;
  std::vector<FooterButton> buttons() const override;
  PageAction item_action(std::size_t row) const override;
  std::vector<MenuEntry> item_menu(std::size_t row) const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  PageAction command_action(std::uint8_t command) const override;
  void on_resume() override;
  AppAction resume_action() override;
  AppAction pending_effect() override;

  [[nodiscard]] const std::vector<transport::SavedForward>& rows() const { return rows_; }

 private:
  void reload();
  // Starts the forwards that waited for the server of the sign-in page that just closed.
  void start_signed_in();
  void start(const transport::SavedForward& forward);
  void stop(const transport::SavedForward& forward);
  void set_error(std::string text);
  [[nodiscard]] std::string server_name(const transport::SavedForward& forward) const;
  [[nodiscard]] transport::ForwardState state_of(const transport::SavedForward& forward) const;
  [[nodiscard]] AppAction open_form(const std::optional<transport::SavedForward>& forward);
  // The question or failure message the states after a reload call for.
  [[nodiscard]] AppAction next_forward_prompt();

  std::shared_ptr<transport::SshServices> services_;
  std::optional<std::uint64_t> scope_;
  std::string title_;
  std::vector<transport::SavedForward> rows_;
  std::map<std::uint64_t, std::string> server_names_;
  std::optional<std::string> banner_;
  bool banner_is_error_ = false;
  std::optional<ssh_client::SshHostKeyPrompt> pending_trust_;
  // The server of the sign-in page last opened here, and the flag that page sets on success.
  std::uint64_t sign_in_server_ = 0;
  std::shared_ptr<bool> sign_in_done_;
  std::shared_ptr<ForwardsShared> shared_ = std::make_shared<ForwardsShared>();
};


// How a launch of the page applet builds the page.
PageOpener forwards_page_opener(std::shared_ptr<transport::SshServices> services);

}  // namespace vexa::app
