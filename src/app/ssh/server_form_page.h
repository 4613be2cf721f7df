// The server form: adds a saved SSH server or edits one of this program's own (name,
// "user@host[:port]", how it signs in with its password or key, and a jump host). The key is
// one of the SSH keys page's keys, or a key file given by its path. Save
// hands the checked record to the catalog and a password to the secret store, whose answer
// comes later as an event: the form says it is saving the password meanwhile and is left once
// the store has kept it. Delete and Clear ask first; Delete also stops and removes the server's
// saved forwards. A save or a deletion is told to the App, whose ended sessions of that server
// follow it. Every failure stays on the form as its banner.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "base/text_field.h"
#include "transport/server_catalog.h"
#include "transport/ssh_key_store.h"

namespace vexa::transport {
class SshServices;
}

namespace vexa::app {

inline constexpr std::uint8_t kServerFormFamily = 7;

namespace server_form_action {
inline constexpr std::uint8_t kJumpDirect = 0;
inline constexpr std::uint8_t kJumpServer = 1;  // value: the server id
inline constexpr std::uint8_t kSave = 2;
inline constexpr std::uint8_t kDelete = 3;
inline constexpr std::uint8_t kClear = 4;
inline constexpr std::uint8_t kClearConfirmed = 5;
inline constexpr std::uint8_t kSignIn = 6;  // value: the SignInChoice
inline constexpr std::uint8_t kKey = 7;  // value: the listed key's id
inline constexpr std::uint8_t kDeleteConfirmed = 8;
inline constexpr std::uint8_t kKeyFile = 9;  // the key is the file typed in Key file
}  // namespace server_form_action

// The user, host and port of an address text; the error is the user text.
struct ServerAddress {
  std::string user;
  std::string host;
  std::uint16_t port = 22;
};
[[nodiscard]] std::expected<ServerAddress, std::string> parse_server_address(std::string_view text);

class ServerFormPage final : public Page {
 public:
  enum class Field : std::uint8_t { Address = 0, Name = 1, SignIn = 2, Password = 3, Key = 4, Jump = 5, KeyFile = 6 };

  // A new server without a profile; else the saved server with that id.
  ServerFormPage(std::shared_ptr<transport::SshServices> services,
                 std::optional<std::pair<std::uint64_t, transport::ServerProfile>> saved);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::vector<FormField> form_fields() const override;
  std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  base::TextField* text_field_mut(std::size_t field) override;
  std::vector<FooterButton> buttons() const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  AppAction on_task_result(std::optional<PageEvent>& event) override;

 private:
  [[nodiscard]] std::vector<Field> fields() const;
  [[nodiscard]] const transport::SshKeyRow* chosen_key() const;
  // The first listed key, or the key file when none is listed.
  void choose_first_key();
  [[nodiscard]] AppAction save();
  [[nodiscard]] AppAction remove();
  void clear();

  std::shared_ptr<transport::SshServices> services_;
  std::optional<std::uint64_t> server_id_;
  std::vector<transport::ServerListEntry> jump_candidates_;
  // The SSH keys page's keys as listed when the form was made.
  std::vector<transport::SshKeyRow> keys_;
  base::TextField address_;
  base::TextField name_;
  base::TextField secret_;
  base::TextField key_path_;
  // The listed key chosen; none when the key is the file typed in key_path_.
  std::optional<std::uint64_t> key_id_;
  transport::SignInChoice sign_in_ = transport::SignInChoice::Password;
  std::optional<std::uint64_t> jump_server_id_;
  std::optional<Banner> message_;
  // The password the store is keeping, awaited.
  RequestHolder keeping_;
};

// The form for a new server, or for the saved server with that id; none when the catalog does
// not save servers, or cannot load that one (its error then comes back).
[[nodiscard]] std::expected<std::unique_ptr<Page>, std::string> open_server_form(
    const std::shared_ptr<transport::SshServices>& services, std::optional<std::uint64_t> server_id);

// What Edit on a failed session's card opens: the form of a server saved here, or a server of
// the user's own files shown read-only with where to change it; none when the catalog does not
// save servers or the server is gone.
[[nodiscard]] std::unique_ptr<Page> server_edit_page(const std::shared_ptr<transport::SshServices>& services,
                                                     std::uint64_t server_id);

}  // namespace vexa::app
