// Session channels (RFC 4254 section 6): a bare one, and the channel of a terminal tab: a
// pseudo-terminal "xterm-256color", the two variables that tell programs which terminal they run
// in, and a shell (or the target's command).
#pragma once

#include <asio/awaitable.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/product_name.h"
#include "ssh_client/connection.h"
#include "ssh_client/session_io.h"
#include "ssh_client/ssh_error.h"

namespace vexa::ssh_client {

enum class EnvironmentAnswer { NoAnswer, Accepted, Refused };

// The variables sent, in this order.
inline constexpr std::array<const char*, 2> kTerminalVariableNames = {"TERM_PROGRAM", "COLORTERM"};
inline constexpr std::array<const char*, 2> kTerminalVariableValues = {base::kProductName.data(),
                                                                       "truecolor"};

struct ShellChannel {
  std::shared_ptr<OwnedChannel> channel;  // shared with the output reader
  std::array<EnvironmentAnswer, 2> environment_answers{};
};

// Whether the connection still stands: a request the server refused leaves it usable; a dead
// connection does not.
[[nodiscard]] bool connection_alive(SessionIo& io);

// Opens a session channel and waits for the server's confirmation.
asio::awaitable<std::expected<OwnedChannel, SshError>> open_session_channel(SshConnection& connection);

// The terminal channel. Refusals of the pseudo-terminal or the shell do not fail it (the output
// reader sees the channel end); unanswered or refused variables neither.
asio::awaitable<std::expected<ShellChannel, SshError>> open_shell_channel(SshConnection& connection,
                                                                         const std::optional<std::string>& command,
                                                                         std::uint16_t columns, std::uint16_t rows);

}  // namespace vexa::ssh_client
