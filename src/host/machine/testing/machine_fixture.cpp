/*
 * Points HOME and the XDG folders of the test process at a temporary folder, pushes busybox to a
 * local registry, and drives helper processes over two pipes. Setting up stops at the first
 * failure and keeps its text, which a test has to look at before it uses the fixture. The
 * environment is changed for the whole process, so helpers started afterwards inherit the same
 * folders and meet the same machine. Tearing down first asks the machine's service to remove its
 * containers and end, then runs podman directly for what is left.
 */
#include "host/machine/testing/machine_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/testing/peer_process.h"
#include "containers/session_service.h"
#include "host/machine/machine_identity.h"
#include "host/machine/machine_lock.h"
#include "host/machine/machine_session.h"
#include "machine/container_error.h"
#include "machine/container_job.h"

extern char** environ;

namespace vexa::host::machine::testing {

MachineFixture::MachineFixture() {
  if (!podman_.failure().empty()) {
    failure_ = podman_.failure();
    return;
  }
  if (!podman_.push_busybox()) {
    failure_ = "busybox could not be pushed to the registry";
    return;
  }
  ::setenv("HOME", home().c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home() / "data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (home() / "run").c_str(), 1);
  std::filesystem::create_directories(home() / "run");
  // The machine's service is a daemon of its own session: should the test die, it goes too.
  if (const auto folder = machine_folder()) {
    containers::SessionSpec spec;
    spec.storage = *folder;
    cleanup_.emplace(containers::testing::service_cleanup_command(
        "podman", containers::session_storage_folder(spec),
        containers::default_run_base() / machine_identity().session_name));
  }
}

MachineFixture::~MachineFixture() {
  // A failure is only ever stored before HOME and the XDG folders are redirected, so the clean-up
  // below would run against the caller's own environment.
  if (!failure_.empty()) return;
  // Two layers are tested: whether attaching gave a result at all, and whether that result holds a
  // session.
  if (auto session = attach_machine_session(); session && *session) {
    if (auto listed = (**session)->session.list_containers(true)) {
      for (const auto& summary : *listed) {
        // Deletion goes through the session, so it has to come before terminate.
        if (auto container = (**session)->session.open_container(summary.id)) (void)container->delete_container(true);
      }
    }
    (void)(**session)->session.terminate();
  }
  // Containers of a service that was killed outlive it.
  if (const auto spec = current_machine_spec()) {
    // Goes without the service: storage and run folder are named on the command line. With --time
    // 0 podman does not wait for containers to stop by themselves.
    const std::string command =
        containers::testing::podman_command("podman", containers::session_storage_folder(*spec),
                                            home() / "run" / "vexa" / spec->name, "rm --all --force --time 0") +
        " >/dev/null 2>&1";
    (void)std::system(command.c_str());
  }
}

bool MachineFixture::create_machine() {
  auto lock = lock_machine({});
  // Without the lock the && stops short and nothing is created. The lock is a local, so it is
  // still held while the users handle is taken.
  const bool created = lock && machine::create_machine().has_value();
  // The test process is no instance of the program: only its helpers count as users.
  (void)take_users_handle();
  return created;
}

bool MachineFixture::machine_running() {
  auto session = attach_machine_session();
  return session && *session;
}

std::expected<std::string, std::string> MachineFixture::start_busybox(
    const std::vector<std::string>& command,
    std::vector<std::pair<std::string, std::string>> labels) {
  auto session = machine_session();
  if (!session) return std::unexpected(container_error_text(container_error_from(session.error())));
  const auto reference = containers::ImageReference::parse(kRegistryBusybox);
  if (!reference) return std::unexpected("the busybox reference does not parse");
  if (auto pulled = (*session)->session.pull_image(*reference, {}); !pulled)
    return std::unexpected("busybox could not be pulled: " + containers::describe(pulled.error()));
  containers::ContainerSpec spec = containers::testing::busybox(command);
  // Replaces whatever image the helper chose, so that the container is made from the one pulled
  // above.
  spec.image = std::string(kRegistryBusybox);
  spec.labels = std::move(labels);
  auto container = (*session)->session.create_container(spec);
  if (!container)
    return std::unexpected("the container could not be created: " +
                           containers::describe(container.error()));
  // A container that was created but did not start stays behind for the destructor's clean-up.
  if (auto started = container->start(); !started)
    return std::unexpected("the container did not start: " + containers::describe(started.error()));
  return container->id();
}

HelperProcess::HelperProcess(const std::vector<std::string>& arguments) {
  int to_child[2];
  int from_child[2];
  // Close-on-exec keeps these four descriptors out of the helper; dup2 makes copies without the
  // flag, so it gets its ends as 0 and 1 only.
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return;
  std::vector<std::string> argv_text{VEXA_MACHINE_HELPER};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into argv_text, which must not grow or change from here on. For the
  // arguments {"instance", "keep"} the array is the helper's path, "instance", "keep" and the
  // closing null.
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_ = test_support::fork_peer([&] {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::execve(VEXA_MACHINE_HELPER, argv.data(), environ);
  });
  ::close(to_child[0]);
  ::close(from_child[1]);
  // The parent's copy of the write end is closed by now; were it open, read_line would never see
  // the end of the output.
  in_ = to_child[1];
  out_ = from_child[0];
}

HelperProcess::~HelperProcess() {
  // A limit of zero asks without waiting. An ended child keeps its pid until it is reaped, so
  // pid() cannot come to mean another process meanwhile.
  if (test_support::peer_status(pid_, std::chrono::milliseconds(0))) {
    // It ended (or was killed as a crash): what it left behind is the test's to see.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  } else {
    // Still running: it goes here, with what it left in its group.
    test_support::end_peer_group(pid_);
  }
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
}

std::optional<std::string> HelperProcess::read_line(std::chrono::milliseconds limit) {
  // One deadline covers the whole call, so output that trickles in without a newline does not
  // extend it.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The buffer is searched before polling: if one read brought "a\nb\n", this call returns "a"
    // and the next returns "b" without touching the pipe.
    if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char block[256];
    const ssize_t got = ::read(out_, block, sizeof block);
    if (got <= 0) return std::nullopt;
    buffered_.append(block, static_cast<std::size_t>(got));
  }
}

void HelperProcess::send_line(const std::string& line) {
  const std::string text = line + "\n";
  (void)!::write(in_, text.data(), text.size());
}

// Only sends the signal and leaves the reaping to the destructor, so wait() can still report 128 +
// 9 = 137 afterwards.
void HelperProcess::kill_now() { ::kill(pid_, SIGKILL); }

int HelperProcess::wait() {
  // The first call blocks until the process ends; later calls return the kept status.
  if (!status_) status_ = test_support::peer_status(pid_, std::chrono::milliseconds::max());
  return status_.value_or(-1);
}

}  // namespace vexa::host::machine::testing
