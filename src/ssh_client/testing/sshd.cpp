// The sshd fixture and its helpers.
#include "ssh_client/testing/sshd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "base/testing/peer_process.h"
#include "base/testing/process_tree.h"

namespace vexa::test_support {

namespace {

// A file that cannot be opened reads as an empty string, so log() gives "" when no log was ever
// written.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::filesystem::path make_key(const std::filesystem::path& folder, const std::string& name,
                               const std::string& type, const std::string& passphrase) {
  const auto path = folder / name;
  // ssh-keygen asks before it overwrites a key, and that question would hold up the test, so an
  // earlier pair of the same name goes first.
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + ".pub");
  run("ssh-keygen -q -t " + type + " -N '" + passphrase + "' -f '" + path.string() + "' >/dev/null 2>&1");
  return path;
}

// Reads the ".pub" file beside the private key and strips its line ending, so that callers can put
// the key inside a longer line or add their own newline.
std::string public_line(const std::filesystem::path& private_key) {
  std::string line = read_file(private_key.string() + ".pub");
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// Writes keys and configuration into dir_, then starts sshd on one port after another until it
// answers. pid_ is set only after a connection succeeds, so a server that never came up shows as
// running() == false and not as an exception from the start loop.
Sshd::Sshd(SshdOptions options) {
  // sshd refuses to start without its privilege separation folder.
  ::mkdir("/run/sshd", 0755);
  const auto host_key = make_key(dir_.path(), "host_key");
  const auto client = make_key(dir_.path(), "client_key");
  dir_.write("authorized_keys", public_line(client) + "\n");
  // Holds everything but the Port line, which each start attempt adds with its own number.
  std::string config;
  const auto line = [&](const std::string& text) { config += text + "\n"; };
  line("ListenAddress 127.0.0.1");
  line("HostKey " + host_key.string());
  line("PidFile " + (dir_.path() / "sshd.pid").string());
  line("AuthorizedKeysFile " + (dir_.path() / "authorized_keys").string());
  // The temporary folder can lie below a directory that others may write to, such as /tmp; with
  // strict modes sshd would refuse the authorized_keys file there.
  line("StrictModes no");
  line("PermitRootLogin yes");
  line("LogLevel VERBOSE");
  line(std::string("UsePAM ") + (options.use_pam ? "yes" : "no"));
  line(std::string("PasswordAuthentication ") + (options.password ? "yes" : "no"));
  line(std::string("KbdInteractiveAuthentication ") + (options.keyboard_interactive ? "yes" : "no"));
  line("Subsystem sftp internal-sftp");
  // Remote shells log in as the test's own user; an empty home keeps them off that user's
  // start-up files, which can be slow or wait on locks a hung-up shell left behind.
  std::filesystem::create_directory(dir_.path() / "home");
  line("SetEnv HOME=" + (dir_.path() / "home").string());
  if (options.banner) {
    dir_.write("banner", *options.banner);
    line("Banner " + (dir_.path() / "banner").string());
  }
  // For most keywords sshd keeps the first value it reads, so these lines can add settings but
  // seldom replace one written above.
  for (const auto& extra : options.extra) line(extra);

  // The port can be taken between picking and binding it; try a few.
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    port_ = free_port();
    dir_.write("sshd_config", config + "Port " + std::to_string(port_) + "\n");
    const std::string log = (dir_.path() / "sshd.log").string();
    const std::string cfg = (dir_.path() / "sshd_config").string();
    // With -D sshd stays in the foreground, so the forked pid remains the listener's own; -e sends
    // its log to stderr, which goes to the file. Appending keeps the output of earlier attempts.
    const pid_t child = fork_peer([&] {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", cfg.c_str(), static_cast<char*>(nullptr));
    });
    if (child < 0) continue;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (connectable(port_)) {
        pid_ = child;
        break;
      }
      // A server that has already ended, for example because its port was taken, will not answer
      // any more: go on to the next port without waiting out the five seconds.
      if (peer_status(child, std::chrono::milliseconds(0))) break;
      ::usleep(10'000);
    }
    // No answer in time: this child must be gone before the next attempt rewrites sshd_config and
    // takes another port.
    if (pid_ < 0) end_peer_group(child);
  }
}

Sshd::~Sshd() {
  // A pid of -1 would address every process that may be signalled, so a server that never started
  // must not reach the kill calls.
  if (pid_ <= 0) return;
  // The tree goes first, while the connection processes can still be found as descendants of the
  // listener.
  kill();
  end_peer_group(pid_);
}

void Sshd::kill() const { kill_process_tree(pid_); }

std::string Sshd::host_public_key() const { return public_line(dir_.path() / "host_key"); }

std::string Sshd::known_hosts_line() const {
  return "[127.0.0.1]:" + std::to_string(port_) + " " + host_public_key();
}

std::string Sshd::log() const { return read_file(dir_.path() / "sshd.log"); }

void Sshd::pause(bool listener) const {
  // The listener first, so that it starts no new connection process meanwhile.
  const std::string pid = std::to_string(pid_);
  if (listener) ::kill(pid_, SIGSTOP);
  // Reaches two levels: the listener's children, one for each connection, and the children of
  // those. The closing "true" keeps the status zero when pkill matches nothing.
  run("for p in $(pgrep -P " + pid + "); do kill -STOP $p; pkill -STOP -P $p; done; true");
}

void Sshd::resume() const {
  const std::string pid = std::to_string(pid_);
  // The reverse order of pause: the lowest level first and the listener last. SIGCONT does nothing
  // to a running process, so no flag is needed to tell whether the listener was stopped.
  run("for p in $(pgrep -P " + pid + "); do pkill -CONT -P $p; kill -CONT $p; done; true");
  ::kill(pid_, SIGCONT);
}

std::optional<TestUser> password_user() {
  if (::geteuid() != 0) return std::nullopt;
  // Runs once per process, and later calls return the same user and password. A failure is kept
  // too and not tried again.
  static std::optional<TestUser> user = [] () -> std::optional<TestUser> {
    const std::string name = "vexa-ssh-test";
    if (run("id -u " + name + " >/dev/null 2>&1") != 0 &&
        run("useradd --system --no-create-home --home-dir /nonexistent --shell /bin/sh " + name +
            " >/dev/null 2>&1") != 0) {
      return std::nullopt;
    }
    // A new random password for every test process, so a password left set is never known. The
    // lock, held until this process ends, keeps another test process from changing it meanwhile.
    const int held = ::open("/tmp/vexa-ssh-test-user.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    // flock waits while another process holds the lock. The descriptor stays open on success
    // because closing it would give the lock up.
    if (held < 0 || ::flock(held, LOCK_EX) != 0) return std::nullopt;
    std::random_device random;
    std::string password = "Vx-";
    // The literal has 33 characters, 25 letters (no l) and the digits 2 to 9, so the index runs
    // from 0 to 32 and never picks the ending null. None of them is special inside the shell
    // quotes below.
    for (int i = 0; i < 20; ++i) password += "abcdefghijkmnopqrstuvwxyz23456789"[random() % 33];
    if (run("echo '" + name + ":" + password + "' | chpasswd") != 0) return std::nullopt;
    return TestUser{name, password};
  }();
  return user;
}

BrokenServer::BrokenServer(Kind kind) {
  listener_ = listen_on_loopback(port_);
  const int listener = listener_;
  thread_ = std::thread([this, kind, listener] {
    for (;;) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      // The destructor's shutdown makes the waiting accept fail, which is how the thread ends.
      if (fd < 0) return;
      if (kind == Kind::ClosesAtOnce) {
        ::close(fd);
      } else {
        // Kept open so that the client sees a connection that stays silent. Only this thread
        // touches held_ until the destructor has joined it, so no lock is needed.
        held_.push_back(fd);
      }
    }
  });
}

BrokenServer::~BrokenServer() {
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  // Joined before held_ is walked, as the thread may still be adding a descriptor.
  thread_.join();
  for (const int fd : held_) ::close(fd);
}

std::string Sshd::config_entry(const std::string& alias) const {
  // IdentitiesOnly keeps ssh from offering an agent's other keys, which could use up the server's
  // allowed attempts before client_key() is tried.
  return "Host " + alias + "\n  HostName 127.0.0.1\n  Port " + std::to_string(port_) +
         "\n  User root\n  IdentitiesOnly yes\n  IdentityFile " + client_key().string() + "\n";
}

}  // namespace vexa::test_support
