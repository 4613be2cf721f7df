// Commands, terminals and events against a scripted service that misbehaves: silence after the
// upgrade, garbage and cut frames, a flood, a command that never ends, a reset terminal, and
// unreadable or absent events. Each ends in a clean error within its bound.
#include "containers/process_streams.h"

#include <gtest/gtest.h>

#include <thread>

#include "containers/engine_container.h"
#include "containers/engine_session.h"
#include "containers/testing/fake_service.h"

namespace vexa::containers {
namespace {

using namespace std::chrono_literals;
using testing::FakeConnection;
using testing::FakeRequest;
using testing::FakeService;

// The empty line ends the head; whatever is sent after it belongs to the command's stream.
constexpr std::string_view kUpgraded = "HTTP/1.1 101 UPGRADED\r\nConnection: Upgrade\r\nUpgrade: tcp\r\n\r\n";

// Builds one frame of the multiplexed stream: the stream's number (1 for output, 2 for errors),
// three zero bytes, the payload's length as four bytes with the highest first, then the payload.
// frame(1, "hello") is 01 00 00 00 00 00 00 05 and the five letters, 13 bytes in all.
std::string frame(char stream, std::string_view payload) {
  std::string out{stream, 0, 0, 0};
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(payload.size() >> shift);
  return out + std::string(payload);
}

// A service whose exec start does `start`, and whose exec state is `state`.
FakeService exec_service(std::function<void(FakeConnection&)> start, std::string state = R"({"Running":false,"ExitCode":0})") {
  // The three steps of an exec are told apart by their paths: creation gives the id "e1", the
  // start upgrades the connection and runs `start`, and the state question gets `state`. Both
  // arguments are moved into the handler, so it does not depend on the caller's copies.
  return FakeService([start = std::move(start), state = std::move(state)](const FakeRequest& request,
                                                                          FakeConnection& c) {
    const std::string_view line = request.request_line();
    if (line.find("/containers/c1/exec") != std::string_view::npos) {
      c.send_answer(201, R"({"Id":"e1"})");
    } else if (line.find("/exec/e1/start") != std::string_view::npos) {
      c.send(kUpgraded);
      start(c);
    } else if (line.find("/exec/e1/json") != std::string_view::npos) {
      c.send_answer(200, state);
    } else {
      c.send_answer(404, R"({"message":"no such thing"})");
    }
  });
}

// The id "c1" has to match the paths the scripted handlers look for.
EngineContainer container_of(const FakeService& service) {
  return EngineContainer(std::make_shared<const EngineEndpoint>(EngineEndpoint{service.socket()}), "c1");
}

const ExecRequest kCommand{{"sh", "-c", "x"}, {}, {}, {}};

TEST(ExecAgainstABrokenServiceTest, SilenceAfterTheUpgradeEndsAtTheDeadline) {
  const FakeService service = exec_service([](FakeConnection& c) { (void)c.receive_all(); });
  const auto started = std::chrono::steady_clock::now();
  const auto output = container_of(service).exec(kCommand, base::Duration::from_millis(300));
  ASSERT_FALSE(output);
  // The client's own limit of 300 ms must end the read, since the service sends nothing after the
  // upgrade. The bound of 2 s below leaves room for a slow machine and still catches a hang.
  EXPECT_EQ(output.error(), os_failure("Exec", ETIMEDOUT));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(ExecAgainstABrokenServiceTest, GarbageAndCutFrames) {
  // The second text is the 13-byte frame cut to 10: a whole header that announces five bytes,
  // followed by "he" alone. An end inside a frame must be an error, not a short output.
  for (const std::string& sent : {std::string("garbage that is not a frame"), frame(1, "hello").substr(0, 10)}) {
    // The lambda takes `sent` by reference, which holds because the service is made and destroyed
    // within the same turn of the loop.
    const FakeService service = exec_service([&](FakeConnection& c) { c.send(sent); });
    const auto output = container_of(service).exec(kCommand, {10, 0});
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), bad_answer(kBadHttp));
  }
}

TEST(ExecAgainstABrokenServiceTest, FloodIsKeptToTheCap) {
  const FakeService service = exec_service([](FakeConnection& c) {
    // Forty blocks of 1 MiB go to the output, followed by a small frame for the errors. Finding
    // "tail" below shows that the client reads on past the cap and drops the surplus, instead of
    // stopping at it.
    const std::string block = frame(1, std::string(1 << 20, 'x'));
    for (int i = 0; i < 40; ++i) c.send(block);
    c.send(frame(2, "tail"));
  });
  const auto output = container_of(service).exec(kCommand, {30, 0});
  ASSERT_TRUE(output) << describe(output.error());
  EXPECT_EQ(output->stdout_bytes.size(), kMaxExecOutput);
  EXPECT_TRUE(output->truncated);
  EXPECT_EQ(output->stderr_bytes, "tail");
}

TEST(ExecAgainstABrokenServiceTest, ACommandThatNeverEnds) {
  // The stream ends after "out", but the state goes on saying Running. The end of the stream alone
  // must not pass for the end of the command, so the client gives up within the limit with an
  // error and no exit code.
  const FakeService service = exec_service([](FakeConnection& c) { c.send(frame(1, "out")); },
                                           R"({"Running":true,"ExitCode":0})");
  const auto started = std::chrono::steady_clock::now();
  const auto output = container_of(service).exec(kCommand, base::Duration::from_millis(500));
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), bad_answer("a command's end"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(ExecAgainstABrokenServiceTest, RefusedCreation) {
  const FakeService service([](const FakeRequest&, FakeConnection& c) {
    // The handler gives this to every request, so the exec fails at its creation. The status is a
    // plain 500, yet the caller must get ContainerNotRunning.
    c.send_answer(500, R"({"message":"can only create exec sessions on running containers: container state improper"})");
  });
  const auto output = container_of(service).exec(kCommand, {10, 0});
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error().kind(), EngineErrorKind::ContainerNotRunning);
}

TEST(ExecAgainstABrokenServiceTest, TerminalResetByTheService) {
  const FakeService service([](const FakeRequest& request, FakeConnection& c) {
    const std::string_view line = request.request_line();
    if (line.find("/containers/c1/exec") != std::string_view::npos) {
      c.send_answer(201, R"({"Id":"e1"})");
    } else if (line.find("/exec/e1/start") != std::string_view::npos) {
      // The prompt goes out in one piece with the head, so the client may read it along with the
      // head; StreamHandle hands such bytes out first as its early ones.
      c.send(std::string(kUpgraded) + "prompt$ ");
      // What the terminal writes is left unread, so the close resets the connection.
      std::this_thread::sleep_for(200ms);
    } else {
      // Requests other than creation and start, such as one for the terminal's size, get an empty
      // object.
      c.send_answer(200, "{}");
    }
  });
  const auto process = container_of(service).exec_tty({kCommand, 24, 80});
  ASSERT_TRUE(process) << describe(process.error());
  const TtyStreams streams = tty_streams(*process);
  ASSERT_TRUE(streams.writer.write("typed before the end\n"));
  char block[64];
  EXPECT_EQ(std::string(block, streams.reader.read(block).value()), "prompt$ ");
  // Nobody cancelled this stream: the service closed or reset it, and read() must turn either into
  // a plain end.
  EXPECT_EQ(streams.reader.read(block).value(), 0u);
  std::this_thread::sleep_for(50ms);
  // A write after the service has gone must be an errno the caller can handle, and EPIPE whether
  // the socket was closed or reset.
  EXPECT_EQ(streams.writer.write("more").error(), EPIPE);
}

TEST(EventsAgainstABrokenServiceTest, UnreadableEventsAndTheEnd) {
  const FakeService service([](const FakeRequest&, FakeConnection& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n");
    c.send(R"({"Type":"container","Action":"start","Actor":{"ID":"a"},"timeNano":1})" "\n");
    // One unreadable line and one empty line. The checks below expect a single error for the two,
    // so the empty line must be skipped silently.
    c.send("{not json}\n\n");
    c.send(R"({"Type":"volume","Action":"create"})" "\n");
  });
  auto stream = EngineEventStream::subscribe(EngineEndpoint{service.socket()}, {});
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->next().value()->action, "start");
  // The error belongs to this call alone; the next call must go on with the line that follows.
  EXPECT_EQ(stream->next().error(), bad_answer(kBadEvent));
  // This event has no Actor and no timeNano, and must still be read.
  EXPECT_EQ(stream->next().value()->kind, EngineEventKind::Volume);
  // The end of the stream is a value that holds no event, not an error.
  EXPECT_FALSE(stream->next().value());
}

TEST(EventsAgainstABrokenServiceTest, StoppedBeforeAnyEventCame) {
  const FakeService service([](const FakeRequest&, FakeConnection& c) { (void)c.receive_all(); });
  auto stream = EngineEventStream::subscribe(EngineEndpoint{service.socket()}, {});
  ASSERT_TRUE(stream);
  // next() is blocked by then, as the service sends no event, so the stop has to wake it from
  // another thread. The result is the same empty value as at a normal end.
  std::thread stopper([&] {
    std::this_thread::sleep_for(100ms);
    stream->stop().set();
  });
  EXPECT_FALSE(stream->next().value());
  // A std::thread destroyed while still joinable ends the program, hence the join before leaving.
  stopper.join();
}

}  // namespace
}  // namespace vexa::containers
