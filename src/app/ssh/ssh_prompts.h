// The SSH questions pages and the App ask: whether to trust a server's host key (unknown or
// changed), and the sign-in page that takes a password or passphrase for a saved server, keeps
// it in the services' secret cache and hands back to whoever asked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/model/app_action.h"
#include "app/model/page.h"
#include "app/model/prompt_action.h"
#include "base/text_field.h"
#include "render/session_id.h"
#include "ssh_client/ssh_error.h"
#include "transport/ssh_services.h"

namespace vexa::app {

// The lines of the host-key question: the host, then the key (unknown) or the saved key and
// the offered one (changed).
[[nodiscard]] std::vector<std::string> host_key_prompt_text(const ssh_client::SshHostKeyPrompt& prompt);

// The confirmation that asks the question; confirming carries `confirm` out.
[[nodiscard]] AppAction::Prompt build_host_key_prompt(const ssh_client::SshHostKeyPrompt& prompt,
                                                      PromptAction confirm);

// What follows a stored secret.
namespace sign_in {
// The App connects that SSH session again.
struct ReconnectSession {
  render::SessionId session;
};
// The page leaves; the asker retries by itself.
struct Leave {};
// The flag is set for the forwards page that waits for it, then the page leaves.
struct SetFlag {
  std::shared_ptr<bool> signed_in;
};
}  // namespace sign_in
using SignInContinuation = std::variant<sign_in::ReconnectSession, sign_in::Leave, sign_in::SetFlag>;

inline constexpr std::uint8_t kSignInFamily = 9;
inline constexpr std::uint8_t kSignInConnect = 0;

class SignInPage final : public Page {
 public:
  SignInPage(std::shared_ptr<transport::SshServices> services, std::uint64_t server_id,
             const std::string& server_name, SignInContinuation continuation);

  std::string title() const override { return title_; }
  std::optional<Banner> banner() const override;
  std::vector<FormField> form_fields() const override;
  base::TextField* text_field_mut(std::size_t) override { return &secret_; }
  std::vector<FooterButton> buttons() const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

  // An earlier attempt with the remembered secret did not get in.
  [[nodiscard]] bool retry() const { return retry_; }

 private:
  base::TextField secret_;
  std::string title_;
  std::shared_ptr<transport::SshServices> services_;
  std::uint64_t server_id_ = 0;
  SignInContinuation continuation_;
  bool retry_ = false;
};

}  // namespace vexa::app
