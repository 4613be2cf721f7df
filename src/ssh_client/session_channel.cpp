// Opening session and shell channels.
#include "ssh_client/session_channel.h"

#include <chrono>

#include "session/async.h"

namespace vexa::ssh_client {

namespace {

using namespace std::chrono_literals;

// How long the answers to the environment requests are waited for, together.
constexpr auto kEnvironmentWindow = 750ms;

SshError channel_error(SessionIo& io) { return SshError{ssh_errors::Channel{libssh_error(io.session())}}; }

}  // namespace

bool connection_alive(SessionIo& io) { return libssh().ssh_is_connected(io.session()) && !io.transport_ended(); }

asio::awaitable<std::expected<OwnedChannel, SshError>> open_session_channel(SshConnection& connection) {
  SessionIo& io = connection.io();
  OwnedChannel channel = io.new_channel();
  if (!channel) co_return std::unexpected(channel_error(io));
  const int rc = co_await io.drive([&] {
    return channel ? libssh().ssh_channel_open_session(channel.get()) : SSH_ERROR;
  });
  if (rc != SSH_OK) co_return std::unexpected(channel_error(io));
  co_return std::move(channel);
}

asio::awaitable<std::expected<ShellChannel, SshError>> open_shell_channel(SshConnection& connection,
                                                                         const std::optional<std::string>& command,
                                                                         std::uint16_t columns, std::uint16_t rows) {
  SessionIo& io = connection.io();
  auto opened = co_await open_session_channel(connection);
  if (!opened) co_return std::unexpected(std::move(opened.error()));
  ShellChannel shell;
  shell.channel = std::make_shared<OwnedChannel>(std::move(*opened));
  const auto channel = [&] { return shell.channel->get(); };
  const auto request = [&](auto&& call) -> asio::awaitable<int> {
    co_return co_await io.drive([&] { return channel() != nullptr ? call(channel()) : SSH_ERROR; });
  };

  // libssh waits for the answer to the pseudo-terminal request; a refusal still leaves the
  // channel for the shell, whose output tells the user.
  const auto pty = [&](ssh_channel c) {
    return libssh().ssh_channel_request_pty_size(c, "xterm-256color", columns, rows);
  };
  if (co_await request(pty) != SSH_OK && !connection_alive(io)) {
    co_return std::unexpected(channel_error(io));
  }

  // libssh has one outstanding request per channel, so the variables go one after the other,
  // waited for within one window. A reply still missing when the window ends is waited for
  // before the shell request (libssh would otherwise take it as the shell's answer).
  const auto deadline = std::chrono::steady_clock::now() + kEnvironmentWindow;
  for (std::size_t i = 0; i < kTerminalVariableNames.size(); ++i) {
    const auto remaining = deadline - std::chrono::steady_clock::now();
    const auto env = [&](ssh_channel c) {
      return libssh().ssh_channel_request_env(c, kTerminalVariableNames[i], kTerminalVariableValues[i]);
    };
    auto answer = co_await session::with_timeout(
        request(env), std::max<std::chrono::steady_clock::duration>(remaining, std::chrono::nanoseconds::zero()));
    if (!answer) {
      (void)co_await request(env);
      break;
    }
    if (*answer == SSH_OK) {
      shell.environment_answers[i] = EnvironmentAnswer::Accepted;
    } else if (connection_alive(io) && channel() != nullptr && !libssh().ssh_channel_is_closed(channel())) {
      shell.environment_answers[i] = EnvironmentAnswer::Refused;
    } else {
      break;
    }
  }

  const int shell_rc = co_await request([&](ssh_channel c) {
    return command ? libssh().ssh_channel_request_exec(c, command->c_str()) : libssh().ssh_channel_request_shell(c);
  });
  if (shell_rc != SSH_OK && !connection_alive(io)) co_return std::unexpected(channel_error(io));
  co_return shell;
}

}  // namespace vexa::ssh_client
