// Control, exit and launch-notice tasks of local shells.
#include "host/shells/pty_tasks.h"

#include <signal.h>

#include <asio/posix/stream_descriptor.hpp>
#include <asio/redirect_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "desktop/shell_notices.h"
#include "host/shells/pty_device.h"
#include "session/async.h"
#include "session/channel_await.h"
#include "session/session_notice.h"

namespace vexa::host::shells {

using session::Bytes;
using session::ExitReason;
using session::NoticeKind;
using session::NoticeTone;
using session::RecvError;
using session::SessionExit;
using session::Unit;
using session::notify_output;
using session::sleep_for;
using session::status_notice_new;
using session::wait_any;
using session::with_timeout;

asio::awaitable<void> pty_control_task(ControlState s) {
  for (;;) {
    co_await wait_any(s.closed, s.sizes);
    auto closed = s.closed.try_receive();
    if (closed || closed.error() == RecvError::Closed) break;
    auto size = s.sizes.try_changed();
    if (size) {
      auto checked = checked_pty_size(*size);
      if (!checked || set_pty_size(s.master.get(), *checked) != 0) break;
    } else if (size.error() == RecvError::Closed) {
      break;
    }
  }
  // The shell hears of the end from its terminal alone, once the reader and writer have let go
  // of their ends too. A SIGHUP of our own besides reached it a second time when the terminal
  // closed while it handled the first, as it does when the program quits, and bash, hung up
  // twice, ends at once without saving its history.
  s.stop->raise();
  s.master.reset();
  auto reaped = co_await with_timeout(session::receive(s.reaped), kHangupGrace);
  if (!reaped) s.process->signal_group(SIGKILL);
}

asio::awaitable<void> pty_exit_task(ExitState s) {
  asio::posix::stream_descriptor pidfd(co_await asio::this_coro::executor, s.pidfd.release());
  std::error_code ignored;
  co_await pidfd.async_wait(asio::posix::stream_descriptor::wait_read,
                            asio::redirect_error(asio::use_awaitable, ignored));
  // A sent value and a dropped sender both mean the reader has stopped.
  if (!co_await with_timeout(session::receive(s.end_of_output), kExitDrainGrace)) {
    s.stop->raise();
    (void)co_await session::receive(s.end_of_output);
  }
  const auto status = s.process->reap();
  (void)s.reaped.send(Unit{});

  std::optional<std::string> text;
  if (status) {
    text = desktop::exit_code_notice(*status, s.program);
  } else {
    text = desktop::monitor_error_notice(s.program, desktop::os_error_text(status.error()));
  }
  if (text) {
    (void)s.notices.try_send(status_notice_new(
        NoticeKind::LocalShell, NoticeTone::Failure, *text, std::nullopt, false));
    notify_output(s.notifier);
  }
  SessionExit report;
  report.reason = ExitReason::ShellExited;
  if (status) {
    if (const auto* code = std::get_if<desktop::ShellExitStatus::Code>(&status->value)) report.exit_code = code->value;
  }
  (void)s.exit.send(std::move(report));
  notify_output(s.notifier);
}

asio::awaitable<void> delayed_launch_notice(LaunchNoticeState s) {
  co_await sleep_for(std::chrono::milliseconds(750));
  if (!s.startup_input.empty() && !s.visible_output->load()) {
    (void)s.input.try_send(Bytes(s.startup_input.begin(), s.startup_input.end()));
  }
}

}  // namespace vexa::host::shells
