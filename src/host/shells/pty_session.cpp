// The start sequence of a local shell.
#include "host/shells/pty_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <memory>

#include "desktop/shell_notices.h"
#include "host/shells/child_environment.h"
#include "host/shells/kitty_watch.h"
#include "host/shells/program_search.h"
#include "host/shells/pty_device.h"
#include "host/shells/pty_spawn.h"
#include "host/shells/pty_tasks.h"
#include "host/shells/pty_threads.h"
#include "session/input_line.h"
#include "session/transport_channels.h"

namespace vexa::host::shells {

using session::Bytes;
using session::NoticeKind;
using session::OutputChunk;
using session::QueueReceiver;
using session::SessionExit;
using session::SessionNotice;
using session::TerminalSize;
using session::TransportChannels;
using session::TransportKind;
using session::Unit;
using session::WeakQueueSender;
using session::make_bounded;
using session::make_oneshot;
using session::make_unbounded;
using session::make_watch;

namespace {

constexpr std::size_t kOutputQueueChunks = 256;
// Chunks the UI hands back to the reader: enough for a flood's turnover, few enough that an idle
// tab keeps little.
constexpr std::size_t kKeptChunks = 8;

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A descriptor that becomes readable when the process ends; glibc's wrapper is not in every
// libc build, the system call is.
base::UniqueFd open_pidfd(pid_t pid) {
  return base::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

base::UniqueFd dup_fd(int fd) { return base::UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

// Ends a started child that cannot be followed.
void abandon_child(pid_t pid) {
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::expected<TransportChannels, std::string> spawn_pty_session(
    const asio::any_io_executor& runtime, std::uint16_t cols, std::uint16_t rows,
    desktop::ShellLaunchSpec spec, const base::ThreadStart& start) {
  const std::vector<EnvPair> env = build_child_environment(process_environment(), spec.env);
  const std::string* path = find_env(env, "PATH");
  const std::optional<std::string> resolved =
      resolve_program(spec.programs, path != nullptr ? *path : std::string_view{});
  if (!resolved) return std::unexpected(desktop::program_not_found_notice(spec.display_name));
  const std::string program = program_file_name(*resolved);

  auto size = checked_pty_size(TerminalSize{.columns = cols, .rows = rows});
  if (!size) return std::unexpected(desktop::spawn_error_notice(program, size.error()));
  auto pty = open_pty(*size);
  if (!pty) return std::unexpected(desktop::spawn_error_notice_code(program, pty.error()));

  ChildLaunch launch;
  launch.program = *resolved;
  launch.argv.push_back(spec.login_shell ? "-" + program : program);
  launch.argv.insert(launch.argv.end(), spec.args.begin(), spec.args.end());
  launch.environment = env_strings(env);
  if (!spec.inherit_directory) {
    // A home that is not there starts the shell where the program runs, as login does.
    const std::string* home = find_env(env, "HOME");
    if (home != nullptr && is_directory(*home)) launch.directory = *home;
  }
  launch.slave_path = pty->slave_path;
  const auto pid = spawn_child(launch);
  if (!pid) return std::unexpected(desktop::spawn_error_notice_code(program, pid.error()));
  // The child has its own slave now; ours would keep the master from ever seeing the end.
  pty->slave.reset();

  base::UniqueFd pidfd = open_pidfd(*pid);
  base::UniqueFd reader_master = dup_fd(pty->master.get());
  base::UniqueFd writer_master = dup_fd(pty->master.get());
  auto stop = std::make_shared<const StopSignal>();
  if (!pidfd || !reader_master || !writer_master || !stop->valid()) {
    const int error = errno;
    abandon_child(*pid);
    return std::unexpected(desktop::spawn_error_notice_code(program, error));
  }

  TransportChannels channels;
  auto [closed_tx, closed_rx] = make_oneshot<Unit>();
  auto [exit_tx, exit_rx] = make_oneshot<SessionExit>();
  auto [output_tx, output_rx] = make_bounded<OutputChunk>(kOutputQueueChunks);
  auto [notice_tx, notice_rx] = make_unbounded<SessionNotice>();
  auto [input_tx, input_rx] = session::make_input_queue();
  auto [size_tx, size_rx] = make_watch<TerminalSize>(*size);
  auto [end_tx, end_rx] = make_oneshot<Unit>();
  auto [reaped_tx, reaped_rx] = make_oneshot<Unit>();
  auto visible = std::make_shared<std::atomic<bool>>(false);
  auto chunks = std::make_shared<session::ChunkPool>(kKeptChunks);
  auto process = std::make_shared<ShellProcess>(*pid);
  const auto strand = asio::make_strand(runtime);

  std::optional<session::QueueSender<Unit>> kitty_requests;
  std::optional<QueueReceiver<Unit>> kitty_requests_rx;
  if (spec.kitty_watch) {
    auto [requests_tx, requests_rx] = make_unbounded<Unit>();
    kitty_requests = std::move(requests_tx);
    kitty_requests_rx = std::move(requests_rx);
  }
  const WeakQueueSender<OutputChunk> kitty_output(output_tx);

  // The writer first: should the reader then not start, the input's sender, dropped here, ends
  // the writer.
  auto device = std::make_shared<PtyInput>(std::move(writer_master));
  auto writer_box = std::make_shared<QueueReceiver<Bytes>>(std::move(input_rx));
  auto started = start("pty-stdin", [writer_box, device, stop] {
    pty_input_writer(std::move(*writer_box), device, stop);
  });
  if (started) {
    auto reader_box = std::make_shared<ReaderState>(
        ReaderState{std::move(end_tx), visible, std::move(output_tx), channels.notifier,
                    std::move(reader_master), stop, std::move(kitty_requests), chunks, nullptr});
    started = start("pty-out", [reader_box] { pty_output_reader(std::move(*reader_box)); });
  }
  channels.exit = std::move(exit_rx);
  channels.output = std::move(output_rx);
  channels.chunk_pool = std::move(chunks);
  channels.notices = std::move(notice_rx);
  channels.transport_kind = TransportKind::LocalShell;
  channels.exit_notice_kind = NoticeKind::LocalShell;
  if (!started) {
    // Without its reader the tab shows no output, without its writer it takes no keys: the
    // session ends here, and its shell with it. It takes no input, sizes or stop.
    abandon_child(*pid);
    SessionExit failed;
    failed.message = desktop::spawn_error_notice(program, started.error().text);
    failed.tone = session::NoticeTone::Failure;
    failed.reason = session::ExitReason::Failed;
    (void)exit_tx.send(std::move(failed));
    session::notify_output(channels.notifier);
    return channels;
  }

  if (kitty_requests_rx) {
    asio::co_spawn(
        strand,
        kitty_mode_watch({std::move(*kitty_requests_rx), kitty_output, channels.notifier, *pid}),
        asio::detached);
  }

  asio::co_spawn(strand,
                 pty_control_task({std::move(closed_rx), std::move(size_rx), std::move(pty->master),
                                   process, stop, std::move(reaped_rx)}),
                 asio::detached);
  asio::co_spawn(strand, delayed_launch_notice({std::move(spec.startup_input), visible, input_tx}),
                 asio::detached);
  asio::co_spawn(strand,
                 pty_exit_task({std::move(pidfd), std::move(end_rx), process, stop, program,
                                std::move(notice_tx), channels.notifier, std::move(exit_tx),
                                std::move(reaped_tx)}),
                 asio::detached);

  channels.stop = std::move(closed_tx);
  channels.input = std::move(input_tx);
  channels.direct_input = std::move(device);
  channels.resize = std::move(size_tx);
  return channels;
}

}  // namespace vexa::host::shells
