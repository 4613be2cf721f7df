/*
 * Sets up a private rootful podman for tests: its configuration, storage and run folders all lie
 * in one temporary folder, and a machine-wide file lock lets one such fixture run at a time. The
 * constructor writes the configuration, optionally starts a local registry, opens a session and
 * imports a busybox image. A step that fails leaves its reason in failure_ and no session, so
 * callers check that first. Teardown removes the containers before the lock is let go, and a
 * separate cleanup command covers a test process that dies early.
 */
#include "containers/testing/podman_service.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "base/testing/commands.h"
#include "base/testing/loopback.h"
#include "base/testing/peer_process.h"
#include "base/testing/wait_until.h"

namespace vexa::containers::testing {

namespace {

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

ContainerSpec busybox(std::vector<std::string> command) {
  ContainerSpec spec;
  spec.image = std::string(kBusyboxImage);
  spec.command = std::move(command);
  return spec;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  return test_support::wait_until(condition, limit);
}

bool podman_usable() { return ::geteuid() == 0 && EngineService::connect().has_value(); }

// The fallback service merely gives the member a value when no engine is found; the check below
// then records the failure before the lock is taken or anything is written.
PodmanService::PodmanService(bool with_registry)
    : service_(EngineService::connect().value_or(EngineService("/usr/bin/podman", "/nonexistent"))) {
  if (!podman_usable()) {
    failure_ = "rootful podman is not available";
    return;
  }
  // Waits here until any other holder is done. O_CLOEXEC keeps programs started later from
  // inheriting the descriptor, and with it the lock.
  lock_fd_ = ::open("/tmp/vexa-podman-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ::flock(lock_fd_, LOCK_EX);
  const auto& t = dir_.path();
  dir_.write("containers.conf",
             "[containers]\n"
             "default_ulimits = [\"nofile=1024:1024\", \"nproc=1024:1024\"]\n"
             "[engine]\n"
             "cgroup_manager = \"cgroupfs\"\n"
             "events_logger = \"file\"\n"
             "events_logfile_path = \"" + (t / "events.log").string() + "\"\n"
             "runtime = \"runc\"\n"
             "[network]\n"
             "network_config_dir = \"" + (t / "networks").string() + "\"\n");
  dir_.write("storage.conf", "[storage]\ndriver = \"vfs\"\ngraphroot = \"" + (t / "storage").string() +
                                 "\"\nrunroot = \"" + (t / "run" / "test").string() + "\"\n");
  env_.emplace_back("CONTAINERS_CONF", (t / "containers.conf").c_str());
  env_.emplace_back("CONTAINERS_STORAGE_CONF", (t / "storage.conf").c_str());
  // This file is written further down, because its contents depend on the port the registry gets.
  env_.emplace_back("CONTAINERS_REGISTRIES_CONF", (t / "registries.conf").c_str());
  if (with_registry && !start_registry()) {
    failure_ = "the local registry did not start";
    return;
  }
  const std::string mapping =
      registry_port_ == 0 ? std::string()
                          : "[[registry]]\nprefix = \"" + std::string(kMirroredRepository) + "\"\nlocation = \"127.0.0.1:" +
                                std::to_string(registry_port_) + "/vexa-test\"\ninsecure = true\n";
  // Nothing else may be fetched: the five names are blocked, so a missed mapping fails here.
  std::string registries = "unqualified-search-registries = []\n" + mapping;
  // The longest matching prefix wins in this file, so a mirrored name under one of these hosts
  // still reaches the local registry.
  for (const std::string_view host : default_registries()) {
    registries += "[[registry]]\nlocation = \"" + std::string(host) + "\"\nblocked = true\n";
  }
  dir_.write("registries.conf", registries);

  // Keeps the program found by connect but moves the run folder into the temporary one, away from
  // any sessions of the machine's own.
  service_ = EngineService(service_.program(), t / "run");
  spec_ = session_spec_defaults("test", t, 4096, 2);
  spec_.idle_timeout = {0, 0};
  // What the destructor does, should the test die first: the watcher holds the lock meanwhile.
  cleanup_.emplace(service_cleanup_command(service_.program(), session_storage_folder(spec_), t / "run" / "test") +
                       "; rm -rf " + shell_quote(t.string()),
                   lock_fd_);
  // The cleanup is in place before this call, so a test that dies while the service is starting is
  // covered too.
  auto session = service_.create_session_new(spec_);
  if (!session) {
    failure_ = "the service did not start: " + describe(session.error());
    return;
  }
  session_.emplace(std::move(*session));
  if (!make_busybox_image()) {
    failure_ = "the busybox image could not be made";
    // Leaves the fixture as the other failures do: a reason and no session.
    session_.reset();
  }
}

// The session deletes its containers while the service still answers, and the podman command then
// removes any that remain. The temporary folder is a member and outlives this body, so the storage
// and configuration are still there for that command. The lock is closed last, after the registry
// has been stopped.
PodmanService::~PodmanService() {
  if (session_) {
    if (auto containers = session_->list_containers(true)) {
      for (const auto& summary : *containers) {
        if (auto container = session_->open_container(summary.id)) (void)container->delete_container(true);
      }
    }
    (void)session_->terminate();
    // Containers outlive the service that made them.
    (void)podman("rm --all --force --time 0");
  }
  test_support::stop_peer(registry_pid_);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::string podman_command(const std::filesystem::path& program, const std::filesystem::path& storage,
                           const std::filesystem::path& run, const std::string& arguments) {
  return shell_quote(program.string()) + " --root " + shell_quote(storage.string()) + " --runroot " +
         shell_quote(run.string()) + " " + arguments;
}

// Containers go first, since stopping the service does not end them. The rest is chained with &&,
// so without a pid file nothing is signalled. The shell cannot wait for a process that is not its
// child; tail --pid does so instead, for at most 30 seconds.
std::string service_cleanup_command(const std::filesystem::path& program, const std::filesystem::path& storage,
                                    const std::filesystem::path& run) {
  return podman_command(program, storage, run, "rm --all --force --time 0") + "; pid=$(cat " +
         shell_quote((run / "podman.pid").string()) +
         ") && kill -TERM \"$pid\" && timeout 30 tail --pid=\"$pid\" -f /dev/null";
}

// Runs against the session's own storage and run folders, so it sees the same images and
// containers as the service. Returns the exit code, or -1 when the command could not be started or
// did not exit normally; `out` gets its standard output and errors together.
int PodmanService::podman(const std::string& arguments, std::string* out) const {
  const std::string command =
      podman_command(service_.program(), session_storage_folder(spec_), dir_.path() / "run" / "test", arguments) +
      " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char block[4096];
  while (const std::size_t got = std::fread(block, 1, sizeof block, pipe)) output.append(block, got);
  const int status = ::pclose(pipe);
  if (out != nullptr) *out = output;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds the image from the host's busybox, so nothing is fetched. That binary has to be
// statically linked, as the new root holds no libraries for it.
bool PodmanService::make_busybox_image() {
  const auto root = dir_.path() / "rootfs";
  std::error_code error;
  std::filesystem::create_directories(root / "bin", error);
  for (const char* folder : {"etc", "tmp", "proc", "sys", "dev", "root"}) std::filesystem::create_directories(root / folder, error);
  std::filesystem::copy_file("/usr/bin/busybox", root / "bin" / "busybox", error);
  if (error) return false;
  dir_.write("rootfs/etc/passwd", "root:x:0:0:root:/root:/bin/sh\nnobody:x:65534:65534:nobody:/:/bin/sh\n");
  dir_.write("rootfs/etc/group", "root:x:0:\nnogroup:x:65534:\n");
  // Run inside the new root, so the applet links are made there, with targets that hold in the
  // image.
  const std::string install = "chroot " + shell_quote(root.string()) + " /bin/busybox --install -s /bin";
  if (test_support::run(install) != 0) return false;
  const auto tar = dir_.path() / "rootfs.tar";
  if (test_support::run("tar -C " + shell_quote(root.string()) + " -cf " + shell_quote(tar.string()) + " .") != 0) {
    return false;
  }
  return podman("import " + shell_quote(tar.string()) + " " + std::string(kBusyboxImage)) == 0;
}

bool PodmanService::start_registry() {
  registry_port_ = test_support::free_port();
  dir_.write("registry.yml", "version: 0.1\nstorage:\n  filesystem:\n    rootdirectory: " +
                                 (dir_.path() / "registry").string() + "\n  delete:\n    enabled: true\nhttp:\n  addr: 127.0.0.1:" +
                                 std::to_string(registry_port_) + "\n");
  const std::string config = (dir_.path() / "registry.yml").string();
  // The configuration is written and its path worked out before the fork, leaving the child just
  // the redirection and the exec.
  registry_pid_ = test_support::fork_peer([&] {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("docker-registry", "docker-registry", "serve", config.c_str(), nullptr);
  });
  if (registry_pid_ < 0) return false;
  // A registry program that is missing or exits at once shows up only as a port that never opens:
  // 400 tries 25 ms apart give up after about 10 seconds.
  for (int i = 0; i < 400; ++i) {
    if (test_support::connectable(registry_port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// Needs the registry started by the constructor, whose port it uses. TLS checks are off because
// that registry serves plain HTTP.
bool PodmanService::push_busybox() {
  const std::string target = "127.0.0.1:" + std::to_string(registry_port_) + "/vexa-test/busybox:1";
  return podman("push --tls-verify=false " + std::string(kBusyboxImage) + " " + target) == 0;
}

// The connection goes to the session's socket, so the host "d" merely completes the URL. `path`
// must start with '/', and there must be a session.
std::string PodmanService::curl(const std::string& path) const {
  return test_support::run_command("curl -s --max-time 30 --unix-socket " + shell_quote(session_->socket().string()) +
                                   " " + shell_quote("http://d" + path));
}

}  // namespace vexa::containers::testing
