// The requests and host-key questions of the file pages.
#include "app/ssh/remote_page_support.h"

#include "app/ssh/ssh_prompts.h"

#include "base/markup.h"
#include "base/text.h"
#include "transport/ssh_services.h"

namespace vexa::app {

using base::TextId;

AppAction remote_files_request(const std::shared_ptr<const transport::TransferServer>& server,
                               std::pair<std::uint64_t, ssh_client::CancelToken> request,
                               transport::RemoteFilesOperation operation) {
  return AppAction::Request{
      PageRequest::RemoteFiles{server, request.first, std::move(request.second), std::move(operation)}};
}

std::optional<ssh_client::SshHostKeyPrompt> host_key_question(const ssh_client::SshError& error) {
  if (const auto* key = error.get<ssh_client::ssh_errors::HostKey>()) return *key->prompt;
  return std::nullopt;
}

AppAction host_key_prompt(const ssh_client::SshHostKeyPrompt& prompt) {
  return build_host_key_prompt(prompt, PromptAction::RunPageAction{std::nullopt, remote_page_action(kTrustHostKeyCode)});
}

std::expected<void, std::string> trust_host_key(const transport::TransferServer& server,
                                               const ssh_client::SshHostKeyPrompt& prompt) {
  if (!server.services) return std::unexpected(base::text_string(TextId::SshErrorTitle));
  return server.services->known_hosts().trust_host_key(prompt);
}

}  // namespace vexa::app
