// Real bash and dash on real pseudo-terminals: output, input, sizes, exits, start failures,
// the launch notice, the kitty keyboard watch, and what a closed session leaves behind.
#include "host/shells/pty_session.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "base/process_table.h"
#include "base/runtime_thread.h"
#include "base/testing/temp_dir.h"
#include "base/testing/wait_until.h"
#include "desktop/shell_launch_spec.h"
#include "host/shells/kitty_watch.h"
#include "host/shells/pty_threads.h"
#include "host/shells/shell_catalogue.h"
#include "session/input_line.h"
#include "session/testing/cursor_report_terminal.h"
#include "session/transport_channels.h"

namespace vexa::host::shells {
namespace {

using session::Bytes;
using session::ExitReason;
using session::LoginShell;
using session::NoticeKind;
using session::NoticeTone;
using session::SessionExit;
using session::SessionNotice;
using session::TransportChannels;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The runtime the shells' tasks run on, as start-up makes it: a pool of worker threads.
class Runtime {
 public:
  Runtime() : guard_(context_.get_executor()) {
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { context_.run(); });
  }
  // As the program's shut-down does, it lets the closed sessions' tasks stop their readers and
  // writers first: stopped before, it would leave them and their shells running.
  ~Runtime() {
    (void)base::wait_for_runtime_threads(std::chrono::seconds(5));
    guard_.reset();
    context_.stop();
    for (auto& thread : threads_) thread.join();
  }
  asio::any_io_executor executor() { return context_.get_executor(); }

 private:
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;
};

desktop::ShellLaunchSpec script_spec(const std::string& shell, const std::string& script) {
  desktop::ShellLaunchSpec spec;
  spec.programs = {shell};
  spec.display_name = shell;
  spec.args = {"-c", script};
  spec.env = desktop::shell_environment();
  spec.env.emplace_back("TERM", "xterm-256color");
  spec.inherit_directory = true;
  return spec;
}

// Everything a session produced, gathered by polling its channels.
struct Observed {
  std::string output;
  std::vector<std::size_t> chunk_sizes;
  std::vector<SessionNotice> notices;
  std::optional<SessionExit> exit;
};

class Session {
 public:
  explicit Session(TransportChannels channels) : channels_(std::move(channels)) {}

  // Polls until the condition holds or the time is up; true when it held.
  bool poll_until(const std::function<bool(const Observed&)>& done, Clock::duration limit = 20s) {
    const auto until = Clock::now() + limit;
    for (;;) {
      // The exit report comes last: taken first, it finds every notice and chunk already queued.
      if (!seen_.exit && channels_.exit.valid()) {
        if (auto exit = channels_.exit.try_receive()) seen_.exit = std::move(*exit);
      }
      while (auto chunk = channels_.output.try_receive()) {
        seen_.chunk_sizes.push_back(chunk->size());
        seen_.output.append(chunk->begin(), chunk->end());
      }
      while (auto notice = channels_.notices.try_receive()) seen_.notices.push_back(*notice);
      if (done(seen_)) return true;
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(1ms);
    }
  }
  bool wait_exit() {
    return poll_until([](const Observed& o) { return o.exit.has_value(); });
  }
  bool wait_output(const std::string& text) {
    return poll_until([&](const Observed& o) { return o.output.find(text) != std::string::npos; });
  }
  void send(std::string_view text) {
    (void)channels_.input.try_send(Bytes(text.begin(), text.end()));
  }
  TransportChannels& channels() { return channels_; }
  const Observed& seen() const { return seen_; }

 private:
  TransportChannels channels_;
  Observed seen_;
};

class PtySession : public ::testing::TestWithParam<std::string> {
 protected:
  Session start(const desktop::ShellLaunchSpec& spec, std::uint16_t cols = 80,
                std::uint16_t rows = 24) {
    auto channels = spawn_pty_session(runtime_.executor(), cols, rows, spec);
    EXPECT_TRUE(channels) << channels.error();
    return Session(std::move(*channels));
  }
  Runtime runtime_;
};

std::string without_cr(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST_P(PtySession, OutputArrivesCompleteAndInOrder) {
  Session shell = start(script_spec(
      GetParam(), "i=1; while [ $i -le 20000 ]; do echo line$i; i=$((i+1)); done; echo end"));
  ASSERT_TRUE(shell.wait_exit());
  std::istringstream lines(without_cr(shell.seen().output));
  std::string line;
  for (int i = 1; i <= 20000; ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line, "line" + std::to_string(i));
  }
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "end");
  for (const std::size_t size : shell.seen().chunk_sizes) EXPECT_LE(size, kMaxChunk);
  EXPECT_TRUE(shell.seen().notices.empty());
  EXPECT_EQ(shell.seen().exit->reason, ExitReason::ShellExited);
  EXPECT_EQ(shell.seen().exit->message, std::nullopt);
}

// While the UI takes nothing, a flood's reads join into large chunks rather than one chunk a
// read (a read gives at most a few KiB): the UI's bound of chunks per frame then holds much more.
TEST_P(PtySession, AFloodWaitingForTheUiComesInFewLargeChunks) {
  constexpr std::size_t kBytes = 2 * 1024 * 1024;
  Session shell = start(script_spec(GetParam(), "head -c " + std::to_string(kBytes) + " /dev/zero | tr '\\0' x"));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(shell.wait_exit());
  EXPECT_EQ(shell.seen().output, std::string(kBytes, 'x'));
  for (const std::size_t size : shell.seen().chunk_sizes) EXPECT_LE(size, kMaxChunk);
  EXPECT_LT(shell.seen().chunk_sizes.size(), kBytes / 16384) << "chunks of 16 KiB on average at least";
}

TEST_P(PtySession, LargePasteArrivesUnchanged) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("vexa-paste-" + GetParam() + std::to_string(::getpid()));
  std::string paste;
  std::mt19937 random(7);
  const std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz ABC\t{}$'\"\\;|&\n";
  while (paste.size() < 300'000) {
    if (random() % 50 == 0) {
      paste += "\xc3\xa9\xe2\x82\xac\xf0\x9f\x99\x82";  // é € and an emoji
    } else {
      paste += alphabet[random() % alphabet.size()];
    }
  }
  // A raw-mode reader: a cooked line is cut by the kernel at 4,095 bytes.
  Session shell =
      start(script_spec(GetParam(), "stty raw -echo; echo ready; head -c " +
                                        std::to_string(paste.size()) + " > " + file.string()));
  ASSERT_TRUE(shell.wait_output("ready"));
  for (std::size_t at = 0; at < paste.size();) {
    const std::size_t n = std::min<std::size_t>(paste.size() - at, 1 + random() % 20'000);
    shell.send(std::string_view(paste).substr(at, n));
    at += n;
  }
  ASSERT_TRUE(shell.wait_exit());
  std::ifstream in(file, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  EXPECT_EQ(got.size(), paste.size());
  EXPECT_TRUE(got == paste);
}

TEST_P(PtySession, ExitCodesAndSignalsAreReported) {
  struct Case {
    std::string script;
    std::optional<std::string> notice;
    std::optional<std::uint32_t> code;  // a signal carries none
  };
  const std::string name = GetParam();
  const Case cases[] = {
      {"exit 0", std::nullopt, 0},
      {"exit 3", name + " exited with error code 0x00000003", 3},
      {"kill -KILL $$", name + " exited with error code SIGKILL", std::nullopt},
      {"kill -TERM $$", name + " exited with error code SIGTERM", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Session shell = start(script_spec(name, c.script));
    ASSERT_TRUE(shell.wait_exit());
    if (c.notice) {
      ASSERT_EQ(shell.seen().notices.size(), 1u);
      const SessionNotice& notice = shell.seen().notices[0];
      EXPECT_EQ(notice.text, *c.notice);
      EXPECT_EQ(notice.tone, NoticeTone::Failure);
      EXPECT_EQ(notice.kind, NoticeKind::LocalShell);
    } else {
      EXPECT_TRUE(shell.seen().notices.empty());
    }
    EXPECT_EQ(shell.seen().exit->reason, ExitReason::ShellExited);
    EXPECT_EQ(shell.seen().exit->exit_code, c.code);
  }
}

TEST_P(PtySession, ClosingHangsUpTheShellsProcessGroup) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("vexa-hup-" + GetParam() + std::to_string(::getpid()));
  std::filesystem::remove(file);
  const std::string note = " >> " + file.string();
  // Without job control the background job shares the shell's process group.
  std::optional<Session> shell = start(script_spec(
      GetParam(), "(trap 'echo job" + note + "; exit' HUP; echo job-ready; while :; do sleep 1; "
                  "done) & trap 'echo shell" + note + "; exit' HUP; echo shell-ready; wait"));
  ASSERT_TRUE(shell->wait_output("job-ready"));
  ASSERT_TRUE(shell->wait_output("shell-ready"));
  shell.reset();

  auto heard = [&] {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("job") != std::string::npos && text.find("shell") != std::string::npos;
  };
  const bool both = test_support::wait_until(heard, 20s, 10ms);
  std::filesystem::remove(file);
  EXPECT_TRUE(both);
}

// The shell hears of the close from its terminal alone: a signal of our own sent while the
// terminal was still open reached it a second time when the terminal went, and bash, hung up
// again while it handled the first, ended at once without saving its history.
TEST_P(PtySession, ClosingHangsUpTheTerminalBeforeTheShellHearsOfIt) {
  const test_support::TempDir dir;
  const std::filesystem::path file = dir.path() / "heard";
  std::optional<Session> shell = start(script_spec(
      GetParam(), "trap 'if [ -t 0 ]; then echo open; else echo gone; fi > " + file.string() +
                      "; exit' HUP; echo shell-ready; while :; do sleep 1; done"));
  ASSERT_TRUE(shell->wait_output("shell-ready"));
  shell.reset();

  std::string heard;
  test_support::wait_until(
      [&] {
        std::ifstream in(file);
        return std::getline(in, heard) && !heard.empty();
      },
      20s, 10ms);
  EXPECT_EQ(heard, "gone");
}

TEST_P(PtySession, ResizesReachTheTerminal) {
  Session shell =
      start(script_spec(GetParam(), "stty size; while read x; do stty size; done"), 120, 40);
  ASSERT_TRUE(shell.wait_output("40 120"));
  ASSERT_TRUE(shell.channels().resize.send({.columns = 100, .rows = 30, .pixel_width = 800, .pixel_height = 600}));
  // Sizes and input travel apart: ask again until the new size shows.
  EXPECT_TRUE(shell.poll_until([&](const Observed& o) {
    shell.send("\n");
    std::this_thread::sleep_for(5ms);
    return o.output.find("30 100") != std::string::npos;
  }));
}

TEST_P(PtySession, ChildGetsTheEnvironmentATerminalAndNoDescriptorOfOurs) {
  Session shell = start(script_spec(GetParam(),
                                    "echo term=$TERM colorterm=$COLORTERM program=$TERM_PROGRAM "
                                    "version=$TERM_PROGRAM_VERSION; tty; "
                                    "echo fds: /proc/$$/fd/*"));
  ASSERT_TRUE(shell.wait_exit());
  const std::string out = without_cr(shell.seen().output);
  const std::string variables =
      "term=xterm-256color colorterm=truecolor program=vexa version=" VEXA_VERSION_FOR_TEST;
  EXPECT_NE(out.find(variables), std::string::npos) << out;
  EXPECT_NE(out.find("/dev/pts/"), std::string::npos) << out;
  // stdin, stdout, stderr and the directory the glob reads.
  EXPECT_NE(out.find("/fd/2 "), std::string::npos) << out;
  EXPECT_EQ(out.find("/fd/4"), std::string::npos) << out;
}

TEST(PtySessionStart, ChildStartsWithDefaultSignalsAndAnEmptyMask) {
  Runtime runtime;
  // What this thread blocks and ignores must not reach the child (an ignored SIGPIPE would
  // survive exec and break pipelines in the shell).
  sigset_t blocked, old;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &old), 0);
  const auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
  desktop::ShellLaunchSpec spec = script_spec("grep", "");
  spec.args = {"-E", "^(SigBlk|SigIgn)", "/proc/self/status"};
  auto started = spawn_pty_session(runtime.executor(), 80, 24, spec);
  std::signal(SIGPIPE, old_pipe);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(started);
  Session grep(std::move(*started));
  ASSERT_TRUE(grep.wait_exit());
  EXPECT_EQ(without_cr(grep.seen().output),
            "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST_P(PtySession, StartupInputOnlyReachesAShellThatShowedNothing) {
  desktop::ShellLaunchSpec quiet = script_spec(GetParam(), "read x; echo got:$x");
  quiet.startup_input = "hello\n";
  Session first = start(quiet);
  ASSERT_TRUE(first.wait_exit());
  EXPECT_NE(first.seen().output.find("got:hello"), std::string::npos) << first.seen().output;

  desktop::ShellLaunchSpec chatty =
      script_spec(GetParam(), "printf '\\033[H'; read x; echo got:$x");
  chatty.startup_input = "hello\n";
  // Only output seen here within 750 ms of the start was surely seen by the launch task; a
  // loaded machine may start the shell later than that, and then the try says nothing.
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 10) << "the shell never printed within 750 ms";
    const auto started = Clock::now();
    Session second = start(chatty);
    ASSERT_TRUE(second.wait_output("\x1b[H"));
    if (Clock::now() - started >= 750ms) continue;
    second.poll_until([](const Observed&) { return false; }, 1200ms);
    second.send("typed\n");
    ASSERT_TRUE(second.wait_exit());
    EXPECT_NE(second.seen().output.find("got:typed"), std::string::npos) << second.seen().output;
    break;
  }
}

TEST_P(PtySession, KittyWatchPopsTheModeOnceNoChildIsLeft) {
  const std::string pop = "\x1b[<99u";
  // The request comes from a child that runs until it is sent a line: nothing is injected
  // while it runs (four rounds of the watch are waited out); once the shell is alone the pop
  // arrives, once. The child's last output may still be in the pty when the pop is queued, so
  // their order is not asked for.
  desktop::ShellLaunchSpec spec = script_spec(
      GetParam(), R"(sh -c "printf '\033[>1u'; echo started; read y"; read x)");
  spec.kitty_watch = true;
  Session shell = start(spec);
  ASSERT_TRUE(shell.wait_output("started"));
  shell.poll_until([](const Observed&) { return false; }, 1s);
  EXPECT_EQ(shell.seen().output.find(pop), std::string::npos) << shell.seen().output;
  shell.send("\n");
  ASSERT_TRUE(shell.wait_output(pop));
  shell.send("\n");
  ASSERT_TRUE(shell.wait_exit());
  EXPECT_EQ(shell.seen().output.find(pop), shell.seen().output.rfind(pop));
}

INSTANTIATE_TEST_SUITE_P(Shells, PtySession, ::testing::Values("bash", "dash"));

// A program that asks for the cursor position and never reads the answers: they pile up to the
// input queue's bound and no further (the later ones are dropped), its output keeps coming, and
// what is typed while the queue is full and after the flood reaches it whole and in order.
TEST(PtySessionInput, UnreadRepliesStayUnderTheBoundAndTypedInputArrivesInOrder) {
  Runtime runtime;
  const test_support::TempDir dir;
  const std::filesystem::path go = dir.path() / "go";
  const std::filesystem::path file = dir.path() / "typed";
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  auto channels = spawn_pty_session(runtime.executor(), 80, 24,
                                    script_spec("dash", session::testing::cursor_query_flood(
                                                            300'000, go.string(), file.string())));
  ASSERT_TRUE(channels) << channels.error();
  const session::WeakQueueSender<Bytes> input(channels->input);
  session::TransportSession tab(std::move(*channels), nullptr, 1);
  session::testing::CursorReportTerminal terminal;
  tab.connect_terminal_replies(terminal);

  std::size_t most_queued = 0;
  const auto queued = [&] {
    const auto sender = input.lock();
    return sender ? sender->queued_bytes() : 0;
  };
  const auto pump_until = [&](const std::function<bool()>& done) {
    for (const auto until = Clock::now() + 60s; Clock::now() < until;
         std::this_thread::sleep_for(1ms)) {
      (void)session::pump_session_output(tab, terminal, 64);
      most_queued = std::max(most_queued, queued());
      if (done()) return true;
    }
    return false;
  };
  const auto typed = [&] {
    std::ifstream in(file, std::ios::binary);
    return session::testing::without_cursor_reports(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  };
  const auto type = [&](std::string_view text) {
    tab.send_input(Bytes(text.begin(), text.end()), {});
  };

  ASSERT_TRUE(pump_until([&] { return terminal.text.find("flooded") != std::string::npos; }))
      << terminal.queries;
  EXPECT_EQ(terminal.queries, 300'000U);
  EXPECT_GT(most_queued + 64, session::kInputQueueBytes);
  const std::string first = "typed while the replies pile up|";
  type(first);
  (void)session::pump_session_output(tab, terminal, 64);
  std::ofstream(go) << "\n";
  const std::string second = "typed after the flood: \xc3\xa9\t\x1b[A.";
  type(second);
  EXPECT_TRUE(pump_until([&] { return typed().size() >= first.size() + second.size(); }));
  EXPECT_EQ(typed(), first + second);
  EXPECT_LE(most_queued, session::kInputQueueBytes);
}

// A paste larger than the pty holds, keys typed while cat drains it and keys typed once it has:
// the UI thread writes what it can itself and the writer the rest, and cat gives it all back in
// the order typed.
TEST(PtySessionInput, KeysTypedDuringAndAfterAPasteArriveInOrder) {
  Runtime runtime;
  auto channels = spawn_pty_session(runtime.executor(), 80, 24,
                                    script_spec("dash", "stty raw -echo; echo ready; exec cat"));
  ASSERT_TRUE(channels) << channels.error();
  session::TransportSession tab(std::move(*channels), nullptr, 1);
  session::testing::CursorReportTerminal terminal;
  std::string sent;
  const auto type = [&](std::string_view text) {
    tab.send_input(Bytes(text.begin(), text.end()), {});
    sent += text;
  };
  const auto pump_until = [&](std::size_t size) {
    for (const auto until = Clock::now() + 60s; Clock::now() < until;
         std::this_thread::sleep_for(1ms)) {
      (void)session::pump_session_output(tab, terminal, 64);
      if (terminal.text.size() >= size) return true;
    }
    return false;
  };
  ASSERT_TRUE(pump_until(6));
  ASSERT_EQ(terminal.text, "ready\n");
  terminal.text.clear();

  std::string paste;
  for (std::size_t i = 0; paste.size() < 400'000; ++i) paste += "line" + std::to_string(i) + ' ';
  type(paste);
  for (int key = 0; key < 200; ++key) {
    type("<" + std::to_string(key) + ">");
    if (key % 20 == 0) (void)session::pump_session_output(tab, terminal, 64);
  }
  ASSERT_TRUE(pump_until(sent.size()));
  type("after");
  ASSERT_TRUE(pump_until(sent.size()));
  EXPECT_EQ(terminal.text.size(), sent.size());
  EXPECT_TRUE(terminal.text == sent);
}

TEST(PtySessionStart, ProgramThatDoesNotExist) {
  Runtime runtime;
  desktop::ShellLaunchSpec spec = script_spec("vexa-no-such-program", "true");
  spec.display_name = "NoSuch";
  auto started = spawn_pty_session(runtime.executor(), 80, 24, spec);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "NoSuch was not found. Install it or add its directory to PATH.");

  // Through the catalogue the failure is a session that shows it.
  Session failed(launch_shell(runtime.executor(), 80, 24,
                              LoginShell{"/nonexistent/vexa-shell"}));
  ASSERT_TRUE(failed.poll_until([](const Observed& o) { return !o.notices.empty(); }));
  EXPECT_EQ(failed.seen().notices[0].text,
            "vexa-shell was not found. Install it or add its directory to PATH.");
}

TEST(PtySessionStart, SizesWithBitFifteenAreRefused) {
  Runtime runtime;
  auto cols = spawn_pty_session(runtime.executor(), 32768, 40000, script_spec("sh", "true"));
  ASSERT_FALSE(cols);
  EXPECT_EQ(cols.error(), "Could not start sh: invalid cols 32768");
  auto rows = spawn_pty_session(runtime.executor(), 80, 40000, script_spec("sh", "true"));
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error(), "Could not start sh: invalid rows 40000");
}

TEST(PtySessionStart, LoginShellStartsInHomeWithADashedName) {
  Runtime runtime;
  Session shell(launch_shell(runtime.executor(), 80, 24, LoginShell{"/bin/dash"}));
  shell.send("echo \"[$0][$PWD]\"; exit\n");
  ASSERT_TRUE(shell.wait_exit());
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_NE(shell.seen().output.find("[-dash][" + std::string(home) + "]"), std::string::npos)
      << shell.seen().output;
}

// What the process holds: descriptors, threads, and child processes (running or zombie).
struct Holdings {
  int fds = 0;
  int threads = 0;
  int children = 0;
  friend bool operator==(const Holdings&, const Holdings&) = default;
};

int count_entries(const char* dir) {
  int n = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    ++n;
  }
  return n;
}

Holdings holdings() {
  Holdings h;
  h.fds = count_entries("/proc/self/fd");
  h.threads = count_entries("/proc/self/task");
  // Other tests' processes come and go while the walk runs; those unreaped count as held.
  if (const auto processes = base::list_processes()) {
    h.children = static_cast<int>(std::ranges::count(*processes, ::getpid(), &base::ProcessRecord::parent));
  }
  return h;
}

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
  return out << h.fds << " fds, " << h.threads << " threads, " << h.children << " children";
}

// The id a job printed as "job:<digits>." (the echo of the typed command has no digits there).
std::optional<pid_t> job_id(const std::string& out) {
  for (std::size_t at = out.find("job:"); at != std::string::npos; at = out.find("job:", at + 1)) {
    const std::size_t end = out.find('.', at);
    if (end == std::string::npos || end == at + 4) continue;
    const std::string digits = out.substr(at + 4, end - at - 4);
    if (digits.find_first_not_of("0123456789") == std::string::npos) return std::stoi(digits);
  }
  return std::nullopt;
}

// What the process holds once a first shell has come and gone and the runtime holds nothing
// but its own threads.
Holdings settled_holdings(Runtime& runtime) {
  {
    // The runtime makes its reactor's descriptors on first use.
    Session warm_up(*spawn_pty_session(runtime.executor(), 80, 24, script_spec("sh", "true")));
    EXPECT_TRUE(warm_up.wait_exit());
  }
  const int runtime_threads = 3;  // this one and the runtime's two
  for (const auto until = Clock::now() + 5s;
       holdings().threads > runtime_threads && Clock::now() < until;) {
    std::this_thread::sleep_for(10ms);
  }
  return holdings();
}

// Waits until the process holds what it held before; what it holds then.
Holdings holdings_back_to(const Holdings& before) {
  Holdings after = holdings();
  const auto until = Clock::now() + 15s;
  while (!(after == before) && Clock::now() < until) {
    std::this_thread::sleep_for(20ms);
    after = holdings();
  }
  return after;
}

TEST(PtySessionLifetime, ClosedSessionsLeaveNoDescriptorThreadOrProcess) {
  Runtime runtime;
  const Holdings before = settled_holdings(runtime);

  std::vector<pid_t> jobs;
  for (int round = 0; round < 10; ++round) {
    std::vector<Session> shells;
    for (int i = 0; i < 10; ++i) {
      desktop::ShellLaunchSpec spec = script_spec(i % 2 == 0 ? "bash" : "dash", "");
      // Interactive shells; bash without the start-up files, which only cost time here.
      spec.args.clear();
      if (i % 2 == 0) spec.args = {"--norc", "--noprofile"};
      shells.emplace_back(std::move(*spawn_pty_session(runtime.executor(), 80, 24, spec)));
      // Some hold the terminal open from a job in a session of its own.
      if (i % 3 == 0) shells.back().send("setsid sh -c 'echo job:$$.; exec sleep 30' &\n");
      shells.back().send("echo $((6*7))x\n");
    }
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(shells[i].wait_output("42x"));
      if (i % 3 != 0) continue;
      std::optional<pid_t> job;
      ASSERT_TRUE(shells[i].poll_until(
          [&](const Observed& o) { return (job = job_id(o.output)).has_value(); }));
      jobs.push_back(*job);
    }
  }
  EXPECT_EQ(holdings_back_to(before), before);
  EXPECT_EQ(jobs.size(), 40u);
  // Those jobs left our process tree when their shells ended; end them by their ids.
  for (const pid_t job : jobs) ::kill(job, SIGKILL);
}

// A start that refuses the thread of that name and starts the others.
base::ThreadStart refusing(std::string refused) {
  return
      [refused = std::move(refused)](
          std::string_view name, std::function<void()> body) -> std::expected<void, base::IoError> {
        if (name == refused) return std::unexpected(base::IoError::from_errno(EAGAIN));
        return base::start_plain_runtime_thread(name, std::move(body));
      };
}

// Without its reader the tab would never see output, without its writer it would take no keys:
// either ends the session with the reason, the program goes on, and the shell started for it
// is gone with whatever thread did start.
TEST(PtySessionLifetime, AThreadThatCannotStartEndsTheSessionWithTheReason) {
  Runtime runtime;
  const Holdings before = settled_holdings(runtime);
  for (const char* thread : {"pty-out", "pty-stdin"}) {
    SCOPED_TRACE(thread);
    auto started = spawn_pty_session(runtime.executor(), 80, 24, script_spec("sh", "sleep 30"),
                                     refusing(thread));
    ASSERT_TRUE(started) << started.error();
    {
      Session shell(std::move(*started));
      ASSERT_TRUE(shell.wait_exit());
      const SessionExit& exit = *shell.seen().exit;
      EXPECT_EQ(exit.reason, ExitReason::Failed);
      EXPECT_EQ(exit.tone, NoticeTone::Failure);
      EXPECT_EQ(exit.message, "Could not start sh: " + base::IoError::from_errno(EAGAIN).text);
      EXPECT_EQ(exit.exit_code, std::nullopt);
    }
    EXPECT_EQ(holdings_back_to(before), before);
  }
}

}  // namespace
}  // namespace vexa::host::shells
