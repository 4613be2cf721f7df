// Commands and logs against a real Podman service: output and exit codes without a terminal,
// a flood past the cap, a command that outlives its deadline, a terminal whose size is set and
// changed, and a log stream split into its two streams and then cancelled.
#include <gtest/gtest.h>

#include <thread>

#include "containers/testing/podman_service.h"

namespace vexa::containers {
namespace {

using namespace std::chrono_literals;
using testing::busybox;
using testing::PodmanService;

// A running container that does nothing.
EngineContainer sleeper(PodmanService& podman) {
  // 100000 seconds is more than a day, so the container outlasts any test that uses it.
  auto container = podman.session().create_container(busybox({"sleep", "100000"}));
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
  // one.
  EXPECT_TRUE(container && container->start());
  return std::move(*container);
}

// Reads until the text has arrived or the stream ends; what was read.
std::string read_until(const PipeReader& reader, std::string_view want, std::string got = {}) {
  char block[4096];
  // Searches everything gathered so far, since the wanted text can be split between two reads. The
  // result may also hold text that came after it.
  while (got.find(want) == std::string::npos) {
    const auto n = reader.read(block);
    // A failed read and the end of the stream both stop the loop; callers tell from the returned
    // text whether it arrived.
    if (!n || *n == 0) break;
    got.append(block, *n);
  }
  return got;
}

TEST(ContainerExecPodmanTest, OutputAndExitCodes) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  const EngineContainer container = sleeper(podman);
  struct Case {
    std::vector<std::string> argv;
    std::string out, err;
    int code;
  };
  // The third case checks the environment and the working folder at once: printf writes "bar"
  // without a newline and pwd adds "/tmp\n", which gives "bar/tmp\n".
  const std::vector<Case> cases = {
      {{"sh", "-c", "echo out; echo err >&2; exit 3"}, "out\n", "err\n", 3},
      {{"true"}, "", "", 0},
      {{"sh", "-c", "printf '%s' \"$FOO\"; pwd"}, "bar/tmp\n", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    const auto output = container.exec({c.argv, {"FOO=bar"}, "/tmp", {}}, {30, 0});
    ASSERT_TRUE(output) << describe(output.error());
    EXPECT_EQ(output->stdout_bytes, c.out);
    EXPECT_EQ(output->stderr_bytes, c.err);
    EXPECT_EQ(output->status, ProcessStatus{process_status::Exited{c.code}});
  }
  // A program the image does not have: the service or the shell says so with 126 or 127.
  const auto missing = container.exec({{"/no/such/program"}, {}, {}, {}}, {30, 0});
  // Both outcomes are accepted: a command that ran and exited with 126 or 127, or a failed Exec
  // call.
  if (missing) {
    const auto* exited = std::get_if<process_status::Exited>(&missing->status);
    ASSERT_TRUE(exited);
    EXPECT_TRUE(exited->code == 126 || exited->code == 127) << exited->code;
  } else {
    EXPECT_EQ(std::get<engine_errors::ServiceCall>(missing.error().value).method, "Exec");
  }
  const auto user = container.exec({{"id", "-u"}, {}, {}, "nobody"}, {30, 0});
  ASSERT_TRUE(user);
  // 65534 is the numeric id of "nobody" in the image, so the user option did reach the command.
  EXPECT_EQ(user->stdout_bytes, "65534\n");
  // The explicit length of 3 keeps the NUL and the "b"; built from the literal alone, the string
  // would stop after "a".
  EXPECT_EQ(container.exec({{std::string("a\0b", 3)}, {}, {}, {}}, {30, 0}).error(), invalid("a string holds a NUL"));
}

TEST(ContainerExecPodmanTest, FloodIsCutAtTheCap) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  const EngineContainer container = sleeper(podman);
  const auto output = container.exec({{"sh", "-c", "yes xxxxxxxxxxxxxxx | head -c 20000000; echo done >&2"}, {}, {}, {}},
                                     {60, 0});
  ASSERT_TRUE(output) << describe(output.error());
  // Exactly the cap, neither a byte less nor a whole extra block: the last piece is cut to fit.
  EXPECT_EQ(output->stdout_bytes.size(), kMaxExecOutput);
  EXPECT_TRUE(output->truncated);
  // "done" is written only after the flood has been consumed, so it shows that reading went on
  // past the cap and that stderr has room of its own.
  EXPECT_EQ(output->stderr_bytes, "done\n");
  EXPECT_EQ(output->status, ProcessStatus{process_status::Exited{0}});
}

TEST(ContainerExecPodmanTest, CommandPastItsDeadline) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  const EngineContainer container = sleeper(podman);
  const auto started = std::chrono::steady_clock::now();
  // The command needs 60 seconds and gets 30. Its "early" output has arrived by then, yet the call
  // still returns only the error.
  const auto output = container.exec({{"sh", "-c", "echo early; sleep 60"}, {}, {}, {}}, {30, 0});
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), os_failure("Exec", ETIMEDOUT));
  EXPECT_GE(took, 30s);
  // Two seconds of slack leave room for the reader's grace time after the deadline.
  EXPECT_LT(took, 32s);
}

TEST(ContainerExecPodmanTest, TerminalSizeSetAndChanged) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  const EngineContainer container = sleeper(podman);
  EXPECT_EQ(container.exec_tty({{{"sh"}, {}, {}, {}}, 24, 0}).error(), invalid("a terminal has no rows or columns"));
  auto process = container.exec_tty({{{"sh"}, {"TERM=xterm-256color"}, {}, {}}, 24, 80});
  ASSERT_TRUE(process) << describe(process.error());
  const TtyStreams streams = tty_streams(*process);
  // The terminal echoes the typed line, but that echo holds "$TERM" and not its value, so waiting
  // for the value waits for real output.
  ASSERT_TRUE(streams.writer.write("stty size; echo $TERM\n"));
  // stty prints rows before columns, and the terminal turns each newline into "\r\n".
  EXPECT_NE(read_until(streams.reader, "xterm-256color\r\n").find("24 80\r\n"), std::string::npos);
  ASSERT_TRUE(process->process->resize_tty(30, 100));
  ASSERT_TRUE(streams.writer.write("stty size\n"));
  EXPECT_NE(read_until(streams.reader, "30 100").find("30 100"), std::string::npos);
  // Changing the size leaves the shell running.
  EXPECT_EQ(std::get<process_status::Running>(process->process->state().value()), process_status::Running{});
  ASSERT_TRUE(streams.writer.write("exit 4\n"));
  const auto ended = process->process->wait_exit(base::Duration{20, 0});
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, ProcessStatus{process_status::Exited{4}});
  // After its end the stream reads as ended, and writes fail.
  read_until(streams.reader, "never");
  // Cancelling after the stream has ended is harmless: the read below still gives 0 instead of an
  // error.
  cancel_io(*process);
  char block[16];
  EXPECT_EQ(streams.reader.read(block).value(), 0u);
  EXPECT_EQ(streams.writer.write("x").error(), EPIPE);
}

TEST(ContainerExecPodmanTest, LogsInTwoStreamsUntilCancelled) {
  PodmanService podman;
  ASSERT_TRUE(podman.running()) << podman.failure();
  // The container prints three lines on each stream and then sleeps, so the log stays open with
  // nothing more to deliver.
  auto container = podman.session().create_container(
      busybox({"sh", "-c", "for i in 1 2 3; do echo line$i; echo err$i >&2; done; sleep 100000"}));
  ASSERT_TRUE(container && container->start());
  const auto logs = container->logs({1000, std::nullopt, std::nullopt, true, false});
  ASSERT_TRUE(logs) << describe(logs.error());
  ASSERT_TRUE(logs->stderr_reader);
  EXPECT_EQ(logs->handles.size(), 2u);
  // An exact match is possible because "line3" is the last thing written; any stderr text mixed in
  // would break it.
  EXPECT_EQ(read_until(logs->stdout_reader, "line3\n"), "line1\nline2\nline3\n");
  EXPECT_EQ(read_until(*logs->stderr_reader, "err3\n"), "err1\nerr2\nerr3\n");
  // Nothing more comes; a cancel from another thread ends the waiting read.
  std::thread canceller([&] {
    // The delay gives the main thread time to block in its read. If the cancel came first, the
    // read would give 0 as well.
    std::this_thread::sleep_for(100ms);
    cancel_all_io(logs->handles);
  });
  char block[64];
  EXPECT_EQ(logs->stdout_reader.read(block).value(), 0u);
  // Joined before the second read, so the cancel has been carried out for both handles by then.
  canceller.join();
  EXPECT_EQ(logs->stderr_reader->read(block).value(), 0u);
}

}  // namespace
}  // namespace vexa::containers
