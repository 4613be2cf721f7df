// The session thread and its exit reporting.
#include "transport/ssh_session_thread.h"

#include <algorithm>
#include <array>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/overloaded.h"
#include "base/text.h"
#include "session/input_line.h"
#include "session/transport_channels.h"
#include "ssh_client/libssh_handles.h"
#include "transport/ssh_session_driver.h"

namespace vexa::transport {

using session::Bytes;
using session::ExitReason;
using session::NoticeKind;
using session::NoticeTone;
using session::OneshotSender;
using session::OutputChunk;
using session::OutputNotifier;
using session::QueueSender;
using session::SessionExit;
using session::SessionNotice;
using session::TerminalSize;
using session::TransportChannels;
using session::TransportKind;
using session::Unit;
using session::make_bounded;
using session::make_oneshot;
using session::make_unbounded;
using session::make_watch;
using session::normalize_line_endings;
using session::notify_output;
using session::session_notice;

namespace {

using namespace std::chrono_literals;
using base::TextId;
using base::text_string;
using ssh_client::SshError;
namespace errors = ssh_client::ssh_errors;

// Runs one SSH session on a thread of its own and turns the way it ended into an exit report.
// start_ssh_session builds the channels, keeps the application's ends for the caller and gives the
// others to the thread, which runs the driver to its end through wait_session_end. The thread then
// sends the exit, posts any question for the user, drops its registration and lets the output
// channel close, in that order. An ExitSlot shared by both sides lets a thread that could not
// start report its exit over the same channel.
constexpr auto kRuntimeShutdown = 250ms;
// Counts chunks, not bytes: it is the capacity of the bounded queue between the driver and the
// reader of the terminal's output.
constexpr std::size_t kOutputChunks = 256;

// The exit sender, shared between the start (when the thread cannot start) and the thread.
struct ExitSlot {
  std::mutex mutex;
  OneshotSender<SessionExit> sender;
  // Does nothing when the sender is no longer valid. The send result is dropped because the tab,
  // and with it the receiver, may already be gone.
  void send(SessionExit exit) {
    std::lock_guard lock(mutex);
    if (sender.valid()) (void)sender.send(std::move(exit));
  }
};

SessionExit make_exit(std::optional<std::string> message, std::optional<std::string> detail, NoticeTone tone,
                      ExitReason reason) {
  // An empty detail becomes no detail, so the notice gets no blank second line. The exit code is
  // left unset here, and ssh_session_exit fills it in when there is one.
  if (message) message = normalize_line_endings(std::move(*message));
  if (detail) detail = normalize_line_endings(std::move(*detail));
  if (detail && detail->empty()) detail.reset();
  return SessionExit{std::move(message), std::move(detail), tone, reason, std::nullopt};
}

// Decides the wording only. A sign-in that timed out counts here but not in auth_failed_server, so
// it reads as a failed sign-in without opening the sign-in page.
bool is_sign_in_failure(const SshError& error) {
  if (error.is<errors::Authentication>() || error.is<errors::AuthenticationTimeout>()) return true;
  const auto* jump = error.get<errors::Jump>();
  return jump != nullptr && jump->server && jump->error->is<errors::Authentication>();
}

// What an orderly end reports, without the program's exit code.
SessionExit ended_report(const SshSessionEnd& end, std::string_view host) {
  switch (end.reason) {
    case SshEndReason::Closed:
      // A missing status does not compare equal to 0, so a shell that closed without reporting one
      // is a failure, as is status 3 or an end by a signal.
      if (end.exit_status == 0U && !end.signalled) {
        return make_exit(std::nullopt, std::nullopt, NoticeTone::Normal, ExitReason::Closed);
      }
      return make_exit(text_string(TextId::SessionClosed), text_string(TextId::ServerEndedWithError), NoticeTone::Failure, ExitReason::Failed);
    case SshEndReason::Stopped:
      return make_exit(std::nullopt, std::nullopt, NoticeTone::Normal, ExitReason::Disconnected);
    case SshEndReason::ConnectionLost: {
      // The general text stands unless the cause knows better: a text of its own replaces it, and
      // a connection closed by the server names the host, as in "Connection to box closed by the
      // server."
      std::string detail = text_string(TextId::ServerStoppedAnswering);
      if (const auto* text = std::get_if<std::string>(&end.detail)) detail = *text;
      if (std::holds_alternative<ssh_client::DisconnectCause::ServerClosed>(end.detail)) {
        detail = base::text_format(TextId::ConnectionClosedByServer, {{"host", std::string(host)}});
      }
      return make_exit(text_string(TextId::ConnectionLost), std::move(detail), NoticeTone::Failure,
                       ExitReason::ConnectionLost);
    }
    case SshEndReason::OutputClosed: return make_exit(text_string(TextId::SessionClosed), text_string(TextId::OutputChannelClosed), NoticeTone::Failure, ExitReason::Failed);
    case SshEndReason::InputClosed: return make_exit(text_string(TextId::SessionClosed), text_string(TextId::InputChannelClosed), NoticeTone::Failure, ExitReason::Failed);
    case SshEndReason::ResizeClosed: return make_exit(text_string(TextId::SessionClosed), text_string(TextId::ResizeChannelClosed), NoticeTone::Failure, ExitReason::Failed);
  }
  // Reached only by a value outside the named reasons; those have all returned above.
  return make_exit(std::nullopt, std::nullopt, NoticeTone::Normal, ExitReason::Closed);
}

// Whether the method signs in with something the user gave: a password, an answer, a key's
// passphrase.
bool offers_secret(const ssh_client::SshAuthMethod& method) {
  // The last handler takes the kinds not named before it and answers no. A key counts only when it
  // comes with a passphrase, since a bare key file is nothing the user was asked for.
  return std::visit(
      base::Overloaded{
          [](const ssh_client::AuthPassword&) { return true; },
          [](const ssh_client::AuthKeyboardInteractive&) { return true; },
          [](const ssh_client::AuthPrivateKey& key) { return key.passphrase.has_value(); },
          [](const ssh_client::AuthSequence& sequence) {
            // Calls offers_secret again for the parts, so nested sequences work; one part with a
            // secret is enough and an empty sequence has none.
            return std::ranges::any_of(sequence.methods, offers_secret);
          },
          [](const auto&) { return false; },
      },
      method.kind);
}

// The servers of the chain whose sign-in offers such a secret.
std::vector<std::uint64_t> servers_offering_secrets(const ssh_client::SshTarget& target) {
  std::vector<std::uint64_t> servers;
  // Starts at the target and follows the jump links, so a target behind two jump hosts is checked
  // as three servers, each with its own sign-in.
  for (const ssh_client::SshTarget* hop = &target; hop != nullptr; hop = hop->jump.get()) {
    if (offers_secret(hop->auth)) servers.push_back(hop->server_id);
  }
  return servers;
}

// The end of a session that stopped to ask the user (trust the key, give the password): a
// status, not a failure.
SessionExit asking_exit(std::string message, std::optional<std::string> detail) {
  return make_exit(std::move(message), std::move(detail), NoticeTone::Normal,
                   ExitReason::Disconnected);
}

// The exit report of a driver's outcome (texts through normalize_line_endings); host names the
// server in the texts that speak of it.
SessionExit ssh_session_exit(const std::expected<SshSessionEnd, SshError>& outcome,
                             std::string_view host) {
  if (!outcome) {
    const SshError& error = outcome.error();
    return make_exit(text_string(is_sign_in_failure(error) ? TextId::CouldNotSignIn : TextId::CouldNotConnect), ssh_client::ssh_error_message(error),
                     NoticeTone::Failure, ExitReason::Failed);
  }
  SessionExit exit = ended_report(*outcome, host);
  // Added for failures too: "exit 3" gives a failed exit with code 3. After a signal the code
  // stays empty even if a status came along.
  if (outcome->exit_status && !outcome->signalled) exit.exit_code = outcome->exit_status;
  return exit;
}

// Runs the operation on a new single-threaded runtime on this thread; afterwards whatever it
// left running gets at most 250 ms before the runtime is torn down. Runtime when it cannot be
// built.
std::expected<SshSessionEnd, SshError> wait_session_end(
    std::function<asio::awaitable<std::expected<SshSessionEnd, SshError>>()> operation) {
  // Held in an optional so that a failed construction can be caught and so that the runtime can be
  // destroyed below while the result and the operation still exist.
  std::optional<asio::io_context> io;
  try {
    io.emplace(1);
  } catch (const std::system_error& error) {
    return std::unexpected(SshError{errors::Runtime{base::IoError::from_errno(error.code().value())}});
  }
  std::optional<std::expected<SshSessionEnd, SshError>> result;
  asio::co_spawn(
      *io, [&]() -> asio::awaitable<void> { result.emplace(co_await operation()); },
      [&](std::exception_ptr failure) {
        // An exception that escaped the operation left no result, so an error takes its place; a
        // result already stored is kept.
        if (failure && !result) {
          result.emplace(std::unexpected(SshError{errors::ReaderTask{"the session ended abnormally"}}));
        }
        // Without this run() would go on for as long as a leftover reader or closing connection
        // had work.
        io->stop();
      });
  io->run();
  // What is still running (a reader, a closing connection) gets a short while to end.
  io->restart();
  io->run_for(kRuntimeShutdown);
  // Destroys the coroutines that did not finish in time, before the local variables they may refer
  // to go out of scope.
  io.reset();
  return std::move(*result);
}

}  // namespace

// Names the server that refused: an empty hop stands for the target, a filled one for a jump host.
// A jump failure without a known server gives nothing, since a sign-in page would have no server
// to be for.
std::optional<SignInFailure> auth_failed_server(const SshError& error) {
  if (error.is<errors::Authentication>()) return SignInFailure{};
  if (const auto* jump = error.get<errors::Jump>(); jump && jump->server && jump->error->is<errors::Authentication>()) {
    return SignInFailure{SshHop{jump->server->name, jump->server->id}};
  }
  return std::nullopt;
}

// Returns usable channels even when the thread cannot start, because the exit is then already
// waiting in them; a caller needs no separate error path.
TransportChannels start_ssh_session(std::shared_ptr<SshServices> services, std::uint16_t columns, std::uint16_t rows,
                                    ssh_client::SshTarget target, std::uint64_t session_identity) {
  OutputNotifier notifier;
  auto [output_tx, output_rx] = make_bounded<OutputChunk>(kOutputChunks);
  auto [notice_tx, notice_rx] = make_unbounded<SessionNotice>();
  auto [input_tx, input_rx] = session::make_input_queue();
  auto [resize_tx, resize_rx] =
      make_watch<TerminalSize>(TerminalSize{.columns = columns, .rows = rows});
  auto [stop_tx, stop_rx] = make_oneshot<Unit>();
  auto [exit_tx, exit_rx] = make_oneshot<SessionExit>();
  auto [connected_tx, connected_rx] = make_oneshot<Unit>();
  auto [control_tx, control_rx] = make_unbounded<ControlMessage>();
  auto exit_slot = std::make_shared<ExitSlot>();
  exit_slot->sender = std::move(exit_tx);

  // TransportSession finds this notice pending and raises the notifier itself.
  (void)notice_tx.try_send(session_notice(NoticeKind::Ssh, base::text(TextId::NoticeConnecting), std::nullopt, false));

  TransportChannels channels;
  channels.stop = std::move(stop_tx);
  channels.exit = std::move(exit_rx);
  channels.connected = std::move(connected_rx);
  channels.output = std::move(output_rx);
  channels.notices = std::move(notice_rx);
  channels.input = std::move(input_tx);
  channels.resize = std::move(resize_tx);
  channels.notifier = notifier;
  channels.transport_kind = TransportKind::Ssh;
  channels.exit_notice_kind = NoticeKind::Ssh;

  // Shared because the operation passed to wait_session_end is a std::function and must be
  // copyable; copying the closure then copies the pointer, not the inputs.
  auto inputs = std::make_shared<SshDriverInputs>();
  inputs->target = std::move(target);
  inputs->services = services;
  inputs->columns = columns;
  inputs->rows = rows;
  inputs->input = std::move(input_rx);
  inputs->resize = std::move(resize_rx);
  // A copy: the closure below keeps the other sender, so the output channel stays open after the
  // driver ends and until the exit has been sent.
  inputs->output = output_tx;
  inputs->notifier = notifier;
  inputs->notices = std::move(notice_tx);
  inputs->connected = std::move(connected_tx);
  inputs->stop = std::move(stop_rx);
  inputs->control = std::move(control_rx);
  inputs->session_identity = session_identity;

  auto body = [services, inputs, exit_slot, notifier, control = std::move(control_tx),
               output = std::move(output_tx)]() mutable {
    // The label and the values read below are taken now because the driver call moves the inputs
    // away, and the exit report still needs them.
    const std::string label = inputs->target.name ? *inputs->target.name : ssh_client::ssh_endpoint_label(inputs->target);
    // In an optional so that the registration can be ended at a chosen point, after the events are
    // posted, and not at the closing brace.
    std::optional<ConnectionGuard> guard(
        services->connections()->register_connection(std::move(control), label, TerminalConnection{}));
    const std::uint64_t session = inputs->session_identity;
    const std::uint64_t server_id = inputs->target.server_id;
    const std::vector<std::uint64_t> offering = servers_offering_secrets(inputs->target);
    // Moves the inputs out, so the operation can run once only; wait_session_end calls it a single
    // time.
    auto outcome = wait_session_end([inputs]() { return ssh_session_driver(std::move(*inputs)); });

    SessionExit exit = ssh_session_exit(outcome, label);
    // At most the host-key question and the sign-in page, in that order.
    std::array<std::optional<SshEvent>, 2> questions;
    if (!outcome) {
      if (const auto* host_key = outcome.error().get<ssh_client::ssh_errors::HostKey>()) {
        exit = asking_exit(text_string(TextId::ForwardKeyNotTrusted),
                           ssh_client::ssh_error_message(outcome.error()));
        questions[0] = ssh_events::HostKeyPrompt{*host_key->prompt, session};
      }
      if (auto failed = auth_failed_server(outcome.error()); failed && services->catalog().capabilities()[3]) {
        // Refused is what the server said to a password the user gave; before one was asked
        // for, the page asks.
        const std::uint64_t refusing = failed->hop ? failed->hop->server_id : server_id;
        // A server that was offered no secret gets the calm "Sign in to" text in place of the
        // failure. If it refused a password the user gave, its id is in offering and the failure
        // stands; the page opens in both cases.
        if (std::ranges::find(offering, refusing) == offering.end()) {
          exit = asking_exit(base::text_format(TextId::SignInTo,
                                               {{"name", failed->hop ? failed->hop->name : label}}),
                             std::nullopt);
        }
        questions[1] = ssh_events::OpenSessionPage{failed->hop, session};
      }
    }
    // The exit goes first: the prompt or page these events open reconnects only an ended session.
    exit_slot->send(std::move(exit));
    notify_output(notifier);
    for (std::optional<SshEvent>& question : questions) {
      if (question) services->post(std::move(*question));
    }
    guard.reset();
    // The thread's output sender goes with the closure: the output channel closes after it.
    output = QueueSender<OutputChunk>();
  };

  auto started = base::start_runtime_thread("ssh-session", std::move(body),
                                            ssh_client::release_thread_crypto_state);
  // The closure did not run, so the exit is sent from here through the shared slot, and the
  // notifier is raised to make the application look for it.
  if (!started) {
    const std::string detail = base::text_format(TextId::ConnectionNotStarted, {{"error", started.error().text}});
    exit_slot->send(make_exit(text_string(TextId::CouldNotConnect), detail, NoticeTone::Failure, ExitReason::Failed));
    notify_output(notifier);
  }
  return channels;
}

}  // namespace vexa::transport
