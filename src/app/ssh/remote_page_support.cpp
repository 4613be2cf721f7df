// The requests, host-key questions and sign-ins of the file pages.
#include "app/ssh/remote_page_support.h"

#include "app/model/app_action.h"
#include "app/ssh/remote_files_opener.h"
#include "app/ssh/ssh_prompts.h"

#include "base/markup.h"
#include "base/text.h"
#include "transport/ssh_services.h"

namespace vexa::app {

using base::TextId;

namespace {

// The server resolved again, now with the secret just given; the same server when it cannot be.
std::shared_ptr<const transport::TransferServer> signed_in_server(
    std::shared_ptr<const transport::TransferServer> server) {
  // Without services there is no catalog to ask, so the server comes back as it was given.
  if (!server->services) return server;
  auto fresh = server->services->catalog().resolve_server(server->server_id);
  if (!fresh) return server;
  // Builds a new object instead of changing the old one, which is const and shared; label and
  // services carry over.
  return transfer_server(*fresh, server->label, server->services);
}

}  // namespace

AppAction remote_files_request(const std::shared_ptr<const transport::TransferServer>& server,
                               std::pair<std::uint64_t, ssh_client::CancelToken> request,
                               transport::RemoteFilesOperation operation) {
  // The number and the cancel token travel with the operation: the page matches the answer by the
  // number and can stop the work through the token.
  return AppAction::Request{
      PageRequest::RemoteFiles{server, request.first, std::move(request.second), std::move(operation)}};
}

std::optional<ssh_client::SshHostKeyPrompt> host_key_question(const ssh_client::SshError& error) {
  // Returns a copy of the prompt, so the question can outlive the error it came from.
  if (const auto* key = error.get<ssh_client::ssh_errors::HostKey>()) return *key->prompt;
  return std::nullopt;
}

AppAction host_key_prompt(const ssh_client::SshHostKeyPrompt& prompt) {
  return build_host_key_prompt(prompt, PromptAction::RunPageAction{std::nullopt, remote_page_action(kTrustHostKeyCode)});
}

std::expected<void, std::string> trust_host_key(const transport::TransferServer& server,
                                               const ssh_client::SshHostKeyPrompt& prompt) {
  // Known hosts are reached through the services; without them nothing is stored and the caller
  // gets the general SSH error title.
  if (!server.services) return std::unexpected(base::text_string(TextId::SshErrorTitle));
  return server.services->known_hosts().trust_host_key(prompt);
}

std::optional<AppAction> SignInWait::ask(const transport::TransferServer& server,
                                         const transport::SignInFailure& failure) {
  if (!server.services) return std::nullopt;
  // The flag is shared with the sign-in page through SetFlag. It starts false, so a page that
  // closes without setting it counts as not signed in.
  signed_in_ = std::make_shared<bool>(false);
  // With a jump host the refusal may come from a hop on the way; the secret must then be asked for
  // and kept under that hop's id, not the target's.
  const std::uint64_t id = failure.hop ? failure.hop->server_id : server.server_id;
  const std::string& name = failure.hop ? failure.hop->name : server.label;
  return AppAction::PushPage{
      std::make_unique<SignInPage>(server.services, id, name, sign_in::SetFlag{signed_in_})};
}

std::optional<AppAction> SignInWait::resume(
    std::shared_ptr<const transport::TransferServer>& server,
    const std::function<AppAction()>& retry, const std::function<void(std::string_view)>& fail) {
  // The flag is taken out before anything else runs, because `retry` may meet another refusal and
  // call `ask`, which sets a new flag that must survive this call.
  const std::shared_ptr<bool> asked = std::exchange(signed_in_, nullptr);
  if (!asked) return std::nullopt;
  if (!*asked) {
    // An empty action still counts as an answer, so the caller can tell this from "nothing was
    // asked".
    fail(sign_in_needed_text(*server));
    return AppAction{};
  }
  server = signed_in_server(std::move(server));
  return retry();
}

std::string sign_in_needed_text(const transport::TransferServer& server) {
  return base::text_format(TextId::SignInTo, {{"name", server.label}});
}

}  // namespace vexa::app
