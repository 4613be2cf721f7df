// SSH terminal sessions end to end against real sshd servers: the session thread started as the
// application starts it, pumped through a TransportSession, its prompts answered through the API.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <tuple>

#include "base/testing/peer_missing.h"
#include "session/input_line.h"
#include "session/testing/cursor_report_terminal.h"
#include "session/transport_channels.h"
#include "ssh_client/testing/sshd.h"
#include "ssh_client/text_rules.h"
#include "transport/ssh_session_thread.h"

namespace vexa::transport {

using session::Bytes;
using session::cancel_connecting;
using session::NoticeKind;
using session::NoticeTone;
using session::OutputWaker;
using session::pump_session_output;
using session::request_disconnect;
using session::SessionNotice;
using session::TransportSession;

namespace {

using namespace std::chrono_literals;
using test_support::Sshd;
using test_support::SshdOptions;

// Starts servers, connects to them through start_ssh_session and checks what a user would see:
// notices, terminal text, exit codes and the events that ask a question. SshHome holds the config
// and known_hosts that targets are resolved from and collects the events, while Tab owns one
// session and drains it on the test's own thread. The session runs on another thread, so a Tab's
// record of it grows only while pump_until pumps. A test therefore writes the config, records host
// keys where it needs them, resolves the target, builds the Tab and then pumps towards a
// condition.
struct NullWaker : OutputWaker {
  void wake() override {}
  void wake_session(std::uint64_t) override {}
};

// A home folder with ~/.ssh/config naming the servers, and the SSH hub over it.
class SshHome {
 public:
  // The services are created in the body, not the initialiser list, so mutex_ and events_ already
  // exist when the callback that captures this can first run.
  SshHome() {
    services_ = SshServices::create_with_home(dir_.path(), "root", [this](SshEvent event) {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    });
  }
  void write_config(const std::string& text) const { dir_.write(".ssh/config", text); }
  void trust(const Sshd& server) const { append_known_host(server.known_hosts_line()); }
  // Appends, so trusting several servers adds up to one line per server. The folder is created
  // here because no config need have been written yet.
  void append_known_host(const std::string& line) const {
    std::filesystem::create_directories(dir_.path() / ".ssh");
    std::ofstream(dir_.path() / ".ssh/known_hosts", std::ios::app) << line << "\n";
  }
  [[nodiscard]] std::filesystem::path known_hosts() const { return dir_.path() / ".ssh/known_hosts"; }
  // The config lines of a Host entry for the server (key sign-in with its client key).
  static std::string host_entry(const std::string& alias, const Sshd& server, const std::string& extra = "") {
    // extra goes last, inside this Host block, and has to end in a newline because another entry
    // may follow it directly, as in the test with two jump hosts. IdentitiesOnly keeps keys other
    // than the named one out of the sign-in.
    return "Host " + alias + "\n  HostName 127.0.0.1\n  Port " + std::to_string(server.port()) +
           "\n  User root\n  IdentitiesOnly yes\n  IdentityFile " + server.client_key().string() + "\n" + extra;
  }
  // Resolves the alias through the services' catalogue, so the config must name it before the
  // call. A secret meant for the sign-in is likewise remembered first.
  [[nodiscard]] ssh_client::SshTarget target(const std::string& alias) const {
    auto target = services_->catalog().resolve_server(ssh_client::server_id_of(alias));
    EXPECT_TRUE(target) << target.error();
    return std::move(*target);
  }
  // Returns a copy taken under the lock, so a test can keep references into its own vector while
  // later events arrive. The list grows over the home's life: a second tab's event is found at
  // index 1.
  [[nodiscard]] std::vector<SshEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  [[nodiscard]] const std::shared_ptr<SshServices>& services() const { return services_; }

 private:
  vexa::test_support::TempDir dir_;
  std::shared_ptr<SshServices> services_;
  std::mutex mutex_;
  std::vector<SshEvent> events_;
};

// One tab: the session, its terminal and every notice it showed.
class Tab {
 public:
  // The 7 is the session's identity, given both to the thread and to the TransportSession below.
  // Events carry it back, which is why the tests expect session 7.
  Tab(SshHome& home, ssh_client::SshTarget target)
      : Tab(start_ssh_session(home.services(), 80, 24, std::move(target), 7)) {}
  // Pumps until the condition holds or the time is up; whether it held.
  bool pump_until(const std::function<bool()>& condition, std::chrono::seconds limit = 10s) {
    // The limit is checked before a pump and the condition after it, so a condition that already
    // holds still gets one pump, and a limit of zero returns false without pumping.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      auto result = pump_session_output(session_, terminal_, 64);
      // One pump's result speaks for that pump, so the flag is kept once seen; later pumps cannot
      // clear it.
      connected_ = connected_ || result.connected;
      for (auto& notice : result.notices) notices_.push_back(std::move(notice));
      // The queue is sampled once per round, about every 10 ms, so a short peak between two
      // samples can be missed. The recorded value is at most the true peak.
      if (const auto input = input_.lock())
        most_queued_ = std::max(most_queued_, input->queued_bytes());
      if (condition()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // Searches the text the terminal has gathered so far, which includes the shell's echo of typed
  // commands. Commands are therefore often written so that their source differs from their result,
  // such as ready-$((6*7)) for ready-42.
  bool output_contains(const std::string& text, std::chrono::seconds limit = 10s) {
    return pump_until([&] { return terminal_.text.find(text) != std::string::npos; }, limit);
  }
  void type(const std::string& text) { session_.send_input(Bytes(text.begin(), text.end()), {}); }
  // The exit notice, once the session ended.
  std::optional<SessionNotice> exit_notice(std::chrono::seconds limit = 10s) {
    // Takes the newest notice as the exit notice, which relies on the pump that makes exited()
    // true adding that notice last. Nothing is returned when the session is still running at the
    // limit.
    if (!pump_until([&] { return session_.exited(); }, limit)) return std::nullopt;
    return notices_.back();
  }
  TransportSession& session() { return session_; }
  const session::testing::CursorReportTerminal& terminal() const { return terminal_; }
  const std::vector<SessionNotice>& notices() const { return notices_; }
  bool connected() const { return connected_; }
  // The most input the transport had queued at once, as the pumps saw it.
  std::size_t most_queued_input() const { return most_queued_; }

 private:
  // input_ is read from the channels before session_ moves them away. That order comes from the
  // order in which the members are declared, not from this list.
  explicit Tab(session::TransportChannels channels)
      : input_(channels.input), session_(std::move(channels), std::make_shared<NullWaker>(), 7) {
    session_.connect_terminal_replies(terminal_);
  }

  session::testing::CursorReportTerminal terminal_;
  // Must stay declared above session_, see the constructor. It is locked for each sample in
  // pump_until, and a failed lock skips the sample once the queue has gone.
  session::WeakQueueSender<Bytes> input_;
  TransportSession session_;
  std::vector<SessionNotice> notices_;
  bool connected_ = false;
  std::size_t most_queued_ = 0;
};

// A notice's text, detail and tone, compared as one.
using Shown = std::tuple<std::string, std::optional<std::string>, NoticeTone>;
Shown shown(const SessionNotice& notice) { return {notice.text, notice.detail, notice.tone}; }

class SshSessionTest : public testing::Test {
 protected:
  // Writing to a connection whose other end has closed would raise SIGPIPE and end the whole test
  // process; ignored, the write fails with an error instead.
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
  // The dropped tabs' threads are still disconnecting; the process must not exit under them.
  void TearDown() override { EXPECT_TRUE(base::wait_for_runtime_threads(30s)); }
};

// One server known as "box" in a home whose known_hosts trusts it (unless told not to).
struct Box {
  // server is declared before home, so it is already constructed when the config entry needs its
  // port and key path. With trusted set to false known_hosts stays unwritten and the first connect
  // has to ask.
  explicit Box(SshdOptions options = {}, bool trusted = true) : server(std::move(options)) {
    home.write_config(SshHome::host_entry("box", server));
    if (trusted) home.trust(server);
  }
  Sshd server;
  SshHome home;
};

TEST_F(SshSessionTest, AShellRunsEchoesResizesAndReportsItsExitStatus) {
  SshdOptions options;
  // The server must accept both variables the session sends. A refused one would post an event and
  // break the check for no events at the end.
  options.extra = {"AcceptEnv TERM_PROGRAM COLORTERM"};
  Box box(options);
  Sshd& server = box.server;
  SshHome& home = box.home;
  ASSERT_TRUE(server.running()) << server.log();
  Tab tab(home, home.target("box"));

  ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); })) << server.log();
  ASSERT_GE(tab.notices().size(), 2U);
  EXPECT_EQ(tab.notices()[0].text, "Connecting");
  // The second notice clears the first, so "Connecting" does not stay on screen once the shell is
  // open.
  EXPECT_TRUE(tab.notices()[1].clear);
  // The quotes split the word in the typed line, so the echoed command shows hel''lo and only the
  // command's output can contain "hello".
  tab.type("echo \"$TERM $TERM_PROGRAM $COLORTERM\"; echo 'hel''lo'\n");
  EXPECT_TRUE(tab.output_contains("xterm-256color vexa truecolor"));
  EXPECT_TRUE(tab.output_contains("hello"));
  tab.type("stty size\n");
  // stty prints rows before columns, so the 80 by 24 terminal reads "24 80", and the resize to 120
  // by 40 below reads "40 120".
  EXPECT_TRUE(tab.output_contains("24 80"));
  // Input goes before a size change seen at the same time, so ask until the new size shows.
  tab.session().resize(120, 40, 0, 0);
  bool resized = false;
  // Up to 20 tries of one second each. Asking once could run stty before the size change reached
  // the server and then wait for text that is not coming.
  for (int attempt = 0; attempt < 20 && !resized; ++attempt) {
    tab.type("stty size\n");
    resized = tab.output_contains("40 120", 1s);
  }
  EXPECT_TRUE(resized);
  tab.type("exit 3\n");
  const auto notice = tab.exit_notice();
  ASSERT_TRUE(notice) << server.log();
  // A status of 3 is not 0, so ended_report makes this a failure, while the number itself travels
  // separately as the exit code.
  EXPECT_EQ(shown(*notice),
            (Shown{"Session closed", "The server ended it with an error.", NoticeTone::Failure}));
  EXPECT_EQ(notice->kind, NoticeKind::Ssh);
  EXPECT_EQ(tab.session().exit_status(), 3U);
  EXPECT_TRUE(home.events().empty());
}

TEST_F(SshSessionTest, ACleanExitAndADisconnect) {
  Box box;
  Sshd& server = box.server;
  SshHome& home = box.home;
  ASSERT_TRUE(server.running());
  {
    Tab tab(home, home.target("box"));
    ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); }));
    tab.type("exit\n");
    const auto notice = tab.exit_notice();
    ASSERT_TRUE(notice);
    // For a clean exit the thread sends neither message nor detail, just the reason Closed; the
    // wording shown here is added on the receiving side.
    EXPECT_EQ(shown(*notice), (Shown{"Session closed", std::nullopt, NoticeTone::Normal}));
    EXPECT_EQ(tab.session().exit_status(), 0U);
  }
  Tab tab(home, home.target("box"));
  ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); }));
  EXPECT_EQ(tab.session().exit_status(), std::nullopt) << "running";
  // Cancelling applies to a session still connecting, so it returns false here and leaves the
  // shell running for the disconnect that follows.
  EXPECT_FALSE(cancel_connecting(tab.session()));
  EXPECT_EQ(request_disconnect(tab.session()), NoticeKind::Ssh);
  const auto notice = tab.exit_notice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, "Disconnected");
  EXPECT_EQ(notice->tone, NoticeTone::Normal);
  EXPECT_EQ(tab.session().exit_status(), std::nullopt) << "a stopped shell reports no code";
}

// The server's side of the connection ends mid-session, politely or killed: the tab says the
// server closed it, not how the channel went.
TEST_F(SshSessionTest, AConnectionTheServerDropsSaysSo) {
  for (const char* signal : {"TERM", "KILL"}) {
    SCOPED_TRACE(signal);
    Box box;
    ASSERT_TRUE(box.server.running());
    Tab tab(box.home, box.home.target("box"));
    ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); })) << box.server.log();
    // The shell has to expand $((6*7)) for "ready-42" to appear, so the match proves that a
    // running shell answered before the processes are killed.
    tab.type("echo ready-$((6*7))\n");
    ASSERT_TRUE(tab.output_contains("ready-42"));
    // The processes that serve the connection, not the listener.
    test_support::run("pkill -" + std::string(signal) + " -P " + std::to_string(box.server.pid()));
    const auto notice = tab.exit_notice();
    ASSERT_TRUE(notice) << box.server.log();
    EXPECT_EQ(shown(*notice), (Shown{"Connection lost", "Connection to box closed by the server.",
                                     NoticeTone::Failure}));
  }
}

TEST_F(SshSessionTest, AnUnknownHostKeyIsAskedAboutThenTrustedAndSshReadsTheStore) {
  // With no known_hosts entry the first connection ends by asking, and a second tab is needed
  // after the key is trusted; the first session does not resume.
  Box box({}, false);
  Sshd& server = box.server;
  SshHome& home = box.home;
  ASSERT_TRUE(server.running());
  std::optional<ssh_client::SshHostKeyPrompt> prompt;
  {
    Tab tab(home, home.target("box"));
    const auto notice = tab.exit_notice();
    ASSERT_TRUE(notice);
    // The question is no failure.
    EXPECT_EQ(shown(*notice),
              (Shown{"Key not trusted yet", "Confirm the server's host key to continue.",
                     NoticeTone::Normal}));
    const auto events = home.events();
    ASSERT_EQ(events.size(), 1U);
    const auto& asked = std::get<ssh_events::HostKeyPrompt>(events[0]);
    EXPECT_EQ(asked.session, 7U);
    EXPECT_TRUE(std::holds_alternative<ssh_client::HostKeyUnknown>(asked.prompt.kind));
    // A public key line reads type, key, comment, so the field at index 1 is the key itself, which
    // the prompt has to carry unchanged.
    EXPECT_EQ(asked.prompt.public_key, std::string(ssh_client::split_white_space(server.host_public_key()).at(1)));
    // Copied out of the block because the events it came from are destroyed at the closing brace,
    // and the store needs the prompt afterwards.
    prompt = asked.prompt;
  }
  ASSERT_TRUE(home.services()->known_hosts().trust_host_key(*prompt));
  Tab tab(home, home.target("box"));
  EXPECT_TRUE(tab.pump_until([&] { return tab.connected(); }));
  // OpenSSH accepts the line the store wrote, with strict checking.
  const std::string ssh = "ssh -F /dev/null -o BatchMode=yes -o StrictHostKeyChecking=yes -o UserKnownHostsFile=" +
                          home.known_hosts().string() + " -i " + server.client_key().string() + " -p " +
                          std::to_string(server.port()) + " root@127.0.0.1 true >/dev/null 2>&1";
  // BatchMode makes ssh fail instead of asking and -F /dev/null leaves personal settings out, so a
  // status of 0 means the stored line alone was enough to accept the server.
  EXPECT_EQ(test_support::run(ssh), 0);
}

TEST_F(SshSessionTest, AChangedHostKeyIsRefused) {
  Box box({}, false);
  Sshd& server = box.server;
  SshHome& home = box.home;
  ASSERT_TRUE(server.running());
  const auto other = test_support::make_key(server.dir(), "other_host_key");
  // known_hosts writes a host on a port other than 22 as [address]:port. The entry must match this
  // server exactly; otherwise its key would count as unknown, not changed.
  home.append_known_host("[127.0.0.1]:" + std::to_string(server.port()) + " " + test_support::public_line(other));
  Tab tab(home, home.target("box"));
  const auto notice = tab.exit_notice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(shown(*notice),
            (Shown{"Key not trusted yet", "Confirm the server's host key to continue.",
                   NoticeTone::Normal}));
  const auto events = home.events();
  ASSERT_EQ(events.size(), 1U);
  const auto& asked = std::get<ssh_events::HostKeyPrompt>(events[0]);
  // The notice reads the same as for an unknown key. What tells the two apart is the kind in the
  // event, which also names the type of the key on record.
  ASSERT_TRUE(std::holds_alternative<ssh_client::HostKeyChanged>(asked.prompt.kind));
  EXPECT_EQ(std::get<ssh_client::HostKeyChanged>(asked.prompt.kind).known_key_type, "ssh-ed25519");
  // The session must stop at the host key, before the client's own key is offered, so the server's
  // log may not show an accepted sign-in.
  EXPECT_EQ(server.log().find("Accepted publickey"), std::string::npos);
}

TEST_F(SshSessionTest, ASignInFailureOffersTheSignInPage) {
  Sshd server;
  ASSERT_TRUE(server.running());
  SshHome home;
  // A key the server does not know. It has no passphrase, so nothing the user gave is being
  // refused and the exit is a request to sign in, not a failure.
  const auto stranger = test_support::make_key(server.dir(), "stranger");
  home.write_config("Host box\n  HostName 127.0.0.1\n  Port " + std::to_string(server.port()) +
                    "\n  User root\n  IdentitiesOnly yes\n  IdentityFile " + stranger.string() + "\n");
  home.trust(server);
  Tab tab(home, home.target("box"));
  const auto notice = tab.exit_notice();
  ASSERT_TRUE(notice);
  // Nothing was asked of the user yet: the page asks, no refusal is shown before.
  EXPECT_EQ(shown(*notice), (Shown{"Sign in to box", std::nullopt, NoticeTone::Normal}));
  const auto events = home.events();
  ASSERT_EQ(events.size(), 1U);
  const auto& page = std::get<ssh_events::OpenSessionPage>(events[0]);
  // An empty hop means the target itself refused the sign-in; a jump host that refused would be
  // named here.
  EXPECT_FALSE(page.hop);
  EXPECT_EQ(page.session, 7U);
}

TEST_F(SshSessionTest, ThePasswordTypedAfterASignInFailureIsRememberedForTheNextConnect) {
  const auto user = test_support::password_user();
  if (!user) VEXA_PEER_MISSING() << "needs root to make the test user";
  SshdOptions options;
  options.extra = {"AuthenticationMethods keyboard-interactive"};
  options.use_pam = true;
  options.keyboard_interactive = true;
  Sshd server(options);
  ASSERT_TRUE(server.running());
  SshHome home;
  home.write_config("Host pw\n  HostName 127.0.0.1\n  Port " + std::to_string(server.port()) + "\n  User " +
                    user->name + "\n  IdentitiesOnly yes\n");
  home.trust(server);
  {
    Tab tab(home, home.target("pw"));
    const auto notice = tab.exit_notice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "Sign in to pw");
    // First of three connects: with no secret remembered the page is asked for in a normal tone.
    // The second offers a wrong password and is a failure, the third offers the right one and
    // connects.
    ASSERT_EQ(home.events().size(), 1U);
    EXPECT_TRUE(std::holds_alternative<ssh_events::OpenSessionPage>(home.events()[0]));
  }
  {
    // A password the user gave and the server refused is a failure, and the page asks again.
    home.services()->remember_secret(ssh_client::server_id_of("pw"),
                                     ssh_client::SecretString("not-it"));
    Tab tab(home, home.target("pw"));
    const auto notice = tab.exit_notice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(shown(*notice), (Shown{"Couldn't sign in", "The server refused the password or key.",
                                     NoticeTone::Failure}));
    ASSERT_EQ(home.events().size(), 2U);
    EXPECT_TRUE(std::holds_alternative<ssh_events::OpenSessionPage>(home.events()[1]));
  }
  // What the sign-in page does with the typed password.
  home.services()->remember_secret(ssh_client::server_id_of("pw"), ssh_client::SecretString(user->password));
  Tab tab(home, home.target("pw"));
  ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); })) << server.log();
  tab.type("echo signed-in-as-$(id -un)\n");
  EXPECT_TRUE(tab.output_contains("signed-in-as-" + user->name));
}

TEST_F(SshSessionTest, ARefusedVariableIsReportedAndTheShellWorks) {
  SshdOptions options;
  // COLORTERM is left out on purpose. The shell must still open, with that variable empty, and the
  // event must list the refused name and not the accepted one.
  options.extra = {"AcceptEnv TERM_PROGRAM"};
  Box box(options);
  Sshd& server = box.server;
  SshHome& home = box.home;
  ASSERT_TRUE(server.running());
  Tab tab(home, home.target("box"));
  ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); }));
  tab.type("echo \"[$TERM_PROGRAM][$COLORTERM]\"\n");
  EXPECT_TRUE(tab.output_contains("[vexa][]"));
  const auto events = home.events();
  ASSERT_EQ(events.size(), 1U);
  const auto& refused = std::get<ssh_events::VariablesRefused>(events[0]);
  EXPECT_EQ(refused.names, std::vector<std::string>{"COLORTERM"});
  // The endpoint is built from the user, address and port in use, not from the alias "box".
  EXPECT_EQ(refused.endpoint, "root@127.0.0.1:" + std::to_string(server.port()));
}

TEST_F(SshSessionTest, AShellBehindTwoJumpHosts) {
  Sshd first;
  Sshd second;
  Sshd target_server;
  ASSERT_TRUE(first.running() && second.running() && target_server.running());
  SshHome home;
  home.write_config(SshHome::host_entry("target", target_server, "  ProxyJump hop1,hop2\n") +
                    SshHome::host_entry("hop1", first) + SshHome::host_entry("hop2", second));
  // ProxyJump connects to hop1, through it to hop2 and from there to the target. All three host
  // keys are checked on the way, so one missing entry would end the session with a question.
  for (const Sshd* server : {&first, &second, &target_server}) home.trust(*server);
  Tab tab(home, home.target("target"));
  ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); })) << first.log() << second.log();
  tab.type("echo through-$((6*7))\n");
  EXPECT_TRUE(tab.output_contains("through-42"));
}

// The remote program asks for the cursor position and never reads the answers: past what the
// server's window takes they pile up to the input queue's bound and no further, and what is
// typed while the queue is full and after the flood reaches the program whole and in order.
TEST_F(SshSessionTest, UnreadRepliesStayUnderTheBoundAndTypedInputArrivesInOrder) {
  Box box;
  ASSERT_TRUE(box.server.running()) << box.server.log();
  // go is a named pipe that holds the remote program back until the test writes to it; what the
  // program then reads from its input goes to typed.
  const std::filesystem::path go = box.server.dir() / "go";
  const std::filesystem::path file = box.server.dir() / "typed";
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  Tab tab(box.home, box.home.target("box"));
  ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); }));
  constexpr std::size_t queries = 800'000;
  tab.type(session::testing::cursor_query_flood(queries, go.string(), file.string()) + "\n");
  // Well inside the keepalive's 30 s: the burst's tail must not wait for one.
  ASSERT_TRUE(tab.output_contains("flooded", 20s)) << tab.terminal().queries;
  EXPECT_EQ(tab.terminal().queries, queries);
  // Together with the upper bound at the end this pins the peak: less than 64 bytes below the
  // limit at the least, the limit itself at the most. Without it the test could pass with the
  // queue never filled.
  EXPECT_GT(tab.most_queued_input() + 64, session::kInputQueueBytes);

  const std::string first = "typed while the replies pile up|";
  tab.type(first);
  (void)tab.pump_until([] { return true; });
  // Opening a named pipe for writing blocks until a reader has it open, so this line also waits
  // for the remote program to reach its read.
  std::ofstream(go) << "\n";
  // A two-byte character, a tab and an escape sequence that begins like a cursor report but is not
  // one. It must survive both the transport and the filter that removes the reports.
  const std::string second = "typed after the flood: \xc3\xa9\t\x1b[A.";
  tab.type(second);
  // Reads the whole file again on each call, since the program is still writing it, and drops the
  // cursor reports that lie between the typed pieces.
  const auto typed = [&] {
    std::ifstream in(file, std::ios::binary);
    return session::testing::without_cursor_reports(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  };
  // Waits for the length alone; the comparison after it then shows a wrong order or damaged bytes
  // as a readable difference.
  EXPECT_TRUE(tab.pump_until([&] { return typed().size() >= first.size() + second.size(); }, 60s));
  EXPECT_EQ(typed(), first + second);
  EXPECT_LE(tab.most_queued_input(), session::kInputQueueBytes);
  EXPECT_EQ(request_disconnect(tab.session()), NoticeKind::Ssh);
  EXPECT_TRUE(tab.exit_notice());
}

TEST_F(SshSessionTest, CancellingWhileConnectingEndsAtOnce) {
  // Accepts the connection but says nothing, so the session stays in its connecting phase. Neither
  // a host key nor a sign-in is reached, and known_hosts is not needed.
  test_support::BrokenServer silent(test_support::BrokenServer::Kind::Silent);
  SshHome home;
  home.write_config("Host box\n  HostName 127.0.0.1\n  Port " + std::to_string(silent.port()) + "\n  User root\n");
  Tab tab(home, home.target("box"));
  // Gives the thread time to get into the connection attempt, so the cancel interrupts a wait
  // already under way.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(cancel_connecting(tab.session()));
  const auto start = std::chrono::steady_clock::now();
  const auto notice = tab.exit_notice(5s);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, "Disconnected");
  // Tighter than the 5 s allowed for the notice, so a slow end is reported as slow and a missing
  // one as missing.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(SshSessionTest, AServerThatStopsAnsweringAProbeIsAConnectionLost) {
  Box box;
  Sshd& server = box.server;
  SshHome& home = box.home;
  ASSERT_TRUE(server.running());
  Tab tab(home, home.target("box"));
  ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); }));
  tab.type("echo ready\n");
  ASSERT_TRUE(tab.output_contains("ready"));
  // Freeze the server's processes for this connection (the listener keeps running).
  server.pause();
  // A count of 1 shows that the session registered itself with the connection registry and that
  // the probe reached it and nothing else.
  EXPECT_EQ(home.services()->connections()->probe_all_connections(), 1U);
  const auto notice = tab.exit_notice(15s);
  // Resumed before the assertion, which leaves the test when it fails and would otherwise leave
  // the server's processes frozen.
  server.resume();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, "Connection lost");
  EXPECT_EQ(notice->detail, "The server stopped answering.");
}

// The configuration's keepalives, with nothing probing: a keepalive after a second of silence,
// and two seconds of silence end the session (interval x count), saying why.
TEST_F(SshSessionTest, TheConfiguredKeepalivesEndASessionWhoseServerStoppedAnswering) {
  Sshd server;
  ASSERT_TRUE(server.running());
  SshHome home;
  home.write_config(
      SshHome::host_entry("box", server, "  ServerAliveInterval 1\n  ServerAliveCountMax 2\n"));
  home.trust(server);
  Tab tab(home, home.target("box"));
  ASSERT_TRUE(tab.pump_until([&] { return tab.connected(); }));
  tab.type("echo ready\n");
  ASSERT_TRUE(tab.output_contains("ready"));
  server.pause();
  const auto paused = std::chrono::steady_clock::now();
  const auto notice = tab.exit_notice(60s);
  const auto took = std::chrono::steady_clock::now() - paused;
  server.resume();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, "Connection lost");
  EXPECT_EQ(notice->detail, "The server stopped answering.");
  // The silence counts from the server's last data, which came before the pause, so the end can
  // fall slightly under 1 x 2 = 2 s after it. The lower bound allows for that and the upper one
  // for a slow machine.
  EXPECT_GE(took, 1s);
  EXPECT_LT(took, 4s);
}

}  // namespace
}  // namespace vexa::transport
