// What the remote folder browser and the file viewer share: their action family, the request to
// their server's worker, and the host-key question that stops one until the key is trusted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/model/app_action.h"
#include "ssh_client/ssh_error.h"
#include "transport/transfer_job.h"

namespace vexa::app {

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

}  // namespace vexa::app
