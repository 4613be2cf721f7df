// What the remote folder browser and the file viewer share: their action family, the request to
// their server's worker, and the host-key question and the sign-in that stop one until answered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/page.h"
#include "ssh_client/ssh_error.h"
#include "transport/remote_files_request.h"
#include "transport/sign_in_failure.h"
#include "transport/transfer_job.h"

namespace vexa::app {

struct AppAction;

inline constexpr std::uint8_t kRemotePageFamily = 12;
inline constexpr std::uint8_t kTrustHostKeyCode = 19;

[[nodiscard]] inline PageAction remote_page_action(std::uint8_t code, std::uint64_t value = 0, std::uint8_t arg = 0) {
  return PageAction{kRemotePageFamily, code, arg, 0, value};
}

[[nodiscard]] AppAction remote_files_request(const std::shared_ptr<const transport::TransferServer>& server,
                                             std::pair<std::uint64_t, ssh_client::CancelToken> request,
                                             transport::RemoteFilesOperation operation);

// The host key a request met, if the error is that question.
[[nodiscard]] std::optional<ssh_client::SshHostKeyPrompt> host_key_question(const ssh_client::SshError& error);
// The question about the key; Trust runs the page's trust action.
[[nodiscard]] AppAction host_key_prompt(const ssh_client::SshHostKeyPrompt& prompt);
// Trusts the key in the server's known hosts; the failure's text.
[[nodiscard]] std::expected<void, std::string> trust_host_key(const transport::TransferServer& server,
                                                             const ssh_client::SshHostKeyPrompt& prompt);

// A request that met a server wanting a password: the sign-in page asks for it over the page,
// and the page repeats the request once the user signed in.
class SignInWait {
 public:
  // The sign-in page for the server that refused (the hop the failure names, else the server);
  // none without the SSH services to keep the secret.
  [[nodiscard]] std::optional<AppAction> ask(const transport::TransferServer& server,
                                             const transport::SignInFailure& failure);
  // Once the page over the asker closed: signed in, `server` is resolved again with the secret
  // and `retry` gives the answer; left, `fail` takes the "Sign in to {name}" text. None when
  // nothing was asked (and afterwards).
  [[nodiscard]] std::optional<AppAction> resume(
      std::shared_ptr<const transport::TransferServer>& server,
      const std::function<AppAction()>& retry, const std::function<void(std::string_view)>& fail);

 private:
  std::shared_ptr<bool> signed_in_;
};

// What a page says when the sign-in was not given: "Sign in to {name}".
[[nodiscard]] std::string sign_in_needed_text(const transport::TransferServer& server);

}  // namespace vexa::app
