// The terminal session's driver.
#include "transport/ssh_session_driver.h"

#include "session/async.h"
#include "ssh_client/connection.h"
#include "ssh_client/session_channel.h"
#include "transport/ssh_channel_io.h"
#include "transport/ssh_hold.h"
#include "transport/ssh_sign_in.h"

namespace vexa::transport {

using session::empty_session_notice;
using session::NoticeKind;
using session::notify_output;
using session::Unit;

namespace {

using namespace std::chrono_literals;
using ssh_client::SshConnection;
using ssh_client::SshError;

constexpr auto kShellOpening = 20s;
constexpr auto kDisconnect = 2s;
constexpr auto kOutputDrain = 3s;

using DriverResult = std::expected<SshSessionEnd, SshError>;

SshSessionEnd ended(SshEndReason reason) { return SshSessionEnd{std::nullopt, false, reason, {}}; }

asio::awaitable<void> disconnect_within_limit(SshConnection& connection) {
  (void)co_await session::with_timeout(ssh_client::disconnect_connection(connection), kDisconnect);
}

SshSessionEnd from_reader(const ChannelReadOutcome& outcome) {
  return SshSessionEnd{outcome.exit_status, outcome.exit_signal,
                       outcome.end == ReaderEnd::OutputClosed ? SshEndReason::OutputClosed : SshEndReason::Closed,
                       {}};
}

DriverResult reader_result(std::expected<ChannelReadOutcome, std::string> joined) {
  if (!joined) return std::unexpected(SshError{ssh_client::ssh_errors::ReaderTask{joined.error()}});
  return from_reader(*joined);
}

// Runs the open shell until one side ends.
asio::awaitable<DriverResult> run_shell(SshDriverInputs& in, SshConnection& connection, ssh_client::ShellChannel& shell) {
  auto executor = co_await asio::this_coro::executor;
  auto notifier = in.notifier;
  auto reader = session::SpawnedTask<ChannelReadOutcome>::spawn(
      executor, shell_output_reader(connection.shared_io(), shell.channel, std::move(in.output),
                                    [notifier] { notify_output(notifier); }));
  auto run = co_await session::race(
      reader.join(), channel_io_loop(connection.io(), *shell.channel, in.input, in.resize, in.stop),
      serve_control(connection.shared_io(), in.control));
  switch (run.index()) {
    case 0:
      co_return reader_result(std::move(std::get<0>(run)));
    case 1: {
      auto& loop = std::get<1>(run);
      if (!loop) co_return std::unexpected(std::move(loop.error()));
      if (*loop == IoLoopEnd::Stopped) {
        reader.abort();
        co_return ended(SshEndReason::Stopped);
      }
      // Output already under way, and the exit status, are still collected for a while.
      auto drained = co_await session::with_timeout(reader.join(), kOutputDrain);
      if (drained) co_return reader_result(std::move(*drained));
      reader.abort();
      co_return ended(*loop == IoLoopEnd::InputClosed ? SshEndReason::InputClosed : SshEndReason::ResizeClosed);
    }
    default:
      reader.abort();
      co_return ended(std::get<2>(run) == ControlEnd::Stop ? SshEndReason::Stopped : SshEndReason::ConnectionLost);
  }
}

}  // namespace

asio::awaitable<DriverResult> ssh_session_driver(SshDriverInputs in) {
  auto connecting = co_await session::race(connect_and_authenticate(in.services, in.target),
                                           wait_cancelled(in.stop, in.control));
  if (connecting.index() == 1) co_return ended(SshEndReason::Stopped);
  auto& connect_result = std::get<0>(connecting);
  if (!connect_result) co_return std::unexpected(std::move(connect_result.error()));
  SshConnection connection = std::move(*connect_result);

  auto opening = co_await session::race(
      session::with_timeout(ssh_client::open_shell_channel(connection, in.target.command, in.columns, in.rows),
                            kShellOpening),
      wait_cancelled(in.stop, in.control));
  if (opening.index() == 1) {
    co_await disconnect_within_limit(connection);
    co_return ended(SshEndReason::Stopped);
  }
  auto& opened = std::get<0>(opening);
  if (!opened) {
    co_await disconnect_within_limit(connection);
    co_return std::unexpected(SshError{ssh_client::ssh_errors::ChannelSetupTimeout{kShellOpening}});
  }
  if (!*opened) {
    co_await disconnect_within_limit(connection);
    co_return std::unexpected(std::move(opened->error()));
  }
  ssh_client::ShellChannel shell = std::move(**opened);

  // The connection is announced once, on the way to running the shell.
  std::vector<std::string> refused;
  for (std::size_t i = 0; i < shell.environment_answers.size(); ++i) {
    if (shell.environment_answers[i] == ssh_client::EnvironmentAnswer::Refused) {
      refused.emplace_back(ssh_client::kTerminalVariableNames[i]);
    }
  }
  if (!refused.empty()) {
    in.services->post(ssh_events::VariablesRefused{ssh_client::ssh_endpoint_label(in.target), std::move(refused),
                                                   in.session_identity});
  }
  (void)in.connected.send(Unit{});
  (void)in.notices.try_send(empty_session_notice(NoticeKind::Ssh));
  notify_output(in.notifier);
  in.target = ssh_client::SshTarget{};  // its secrets are not needed any more

  DriverResult result = co_await run_shell(in, connection, shell);

  co_await disconnect_within_limit(connection);
  auto detail = connection.end_reason().get();
  shell.channel.reset();
  if (!result) co_return result;
  if (result->reason == SshEndReason::Closed && !result->exit_status &&
      !std::holds_alternative<std::monostate>(detail)) {
    result->reason = SshEndReason::ConnectionLost;
  }
  result->detail = std::move(detail);
  co_return result;
}

}  // namespace vexa::transport
