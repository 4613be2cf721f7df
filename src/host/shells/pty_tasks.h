// The tasks of every local shell, run on the runtime (one strand per shell): the control task
// (sizes, and the hang-up when the session goes), the exit task (waits for the shell's end and
// reports it) and the delayed launch notice.
#pragma once

#include <asio/awaitable.hpp>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "base/unique_fd.h"
#include "host/shells/shell_process.h"
#include "session/transport_channels.h"

namespace vexa::host::shells {

// How long the output a shell left behind may take to arrive after its exit before a job that
// still holds the terminal is left behind.
inline constexpr std::chrono::milliseconds kExitDrainGrace{200};
// How long a closed session's shell has to end after its terminal's hang-up before SIGKILL.
inline constexpr std::chrono::seconds kHangupGrace{2};

struct ControlState {
  session::OneshotReceiver<session::Unit> closed;
  session::WatchReceiver<session::TerminalSize> sizes;
  // The terminal hangs up once this, the reader's and the writer's ends are closed.
  base::UniqueFd master;
  std::shared_ptr<ShellProcess> process;
  std::shared_ptr<const StopSignal> stop;
  session::OneshotReceiver<session::Unit> reaped;
};

// Applies each new size until the session goes (its closed signal, or the size sender gone);
// then hangs the shell up: the reader and writer stopped and the terminal closed, and SIGKILL to
// its process group when it has not ended within kHangupGrace.
asio::awaitable<void> pty_control_task(ControlState state);

struct ExitState {
  base::UniqueFd pidfd;
  session::OneshotReceiver<session::Unit> end_of_output;
  std::shared_ptr<ShellProcess> process;
  std::shared_ptr<const StopSignal> stop;
  std::string program;  // {program} of the notices
  session::QueueSender<session::SessionNotice> notices;
  session::OutputNotifier notifier;
  session::OneshotSender<session::SessionExit> exit;
  session::OneshotSender<session::Unit> reaped;
};

// Once the shell has exited and its output has ended (or kExitDrainGrace passed, when a job
// keeps the terminal open), reaps it, queues the exit-code or monitor notice when there is one
// and sends the exit report.
asio::awaitable<void> pty_exit_task(ExitState state);

struct LaunchNoticeState {
  std::string startup_input;
  std::shared_ptr<const std::atomic<bool>> visible_output;
  session::QueueSender<session::Bytes> input;
};

// After 750 ms, sends the start-up input once when the shell has shown nothing visible yet.
asio::awaitable<void> delayed_launch_notice(LaunchNoticeState state);

}  // namespace vexa::host::shells
