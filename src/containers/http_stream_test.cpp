// HTTP exchanges with a scripted service: the request as sent, the three body framings whole and
// by lines, and every broken or hostile answer ending in a clean error: garbage, heads and
// lines and answers past their caps, bodies cut short or framed two ways, silence past the
// deadline, a cancel, and a shutdown from another thread.
#include "containers/http_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "containers/testing/fake_service.h"
#include "containers/thread_rule.h"

namespace vexa::containers {
namespace {

using namespace std::chrono_literals;
using testing::FakeConnection;
using testing::FakeRequest;
using testing::FakeService;

// Runs HttpStream against FakeService, whose script plays the service's side of each connection.
// Most tests go through start and then read the body by one of the readers; fetch bundles start
// and read_all for those that need only a body or an error. Errors are mostly compared as whole
// values, so a wrong kind of failure fails the test too. Threads with short sleeps provide the
// cancel and the shutdown that arrive during a wait.
Deadline soon(std::chrono::milliseconds ms = 5000ms) { return std::chrono::steady_clock::now() + ms; }

HttpRequest get(std::string target) {
  HttpRequest request;
  request.method = "GET";
  request.target = std::move(target);
  return request;
}

// Both steps get the same deadline, so it limits the exchange as a whole, not each step.
std::expected<std::string, EngineError> fetch(const FakeService& service, Deadline deadline = soon()) {
  auto stream = HttpStream::start(service.socket(), "ListContainers", get("/v1.40/containers/json"), deadline);
  if (!stream) return std::unexpected(stream.error());
  return stream->read_all(kMaxAnswerBytes, deadline);
}

TEST(HttpStreamTest, RequestAsSent) {
  FakeService service([](const FakeRequest&, FakeConnection& c) { c.send_answer(201, R"({"Id":"abc"})"); });
  HttpRequest request = get("/v1.40/containers/create?name=web");
  request.method = "POST";
  request.body = R"({"Image":"x"})";
  auto stream = HttpStream::start(service.socket(), "CreateContainer", request, soon());
  ASSERT_TRUE(stream) << describe(stream.error());
  EXPECT_EQ(stream->status(), 201);
  EXPECT_EQ(stream->header("content-type"), "application/json");
  EXPECT_EQ(stream->read_all(kMaxAnswerBytes, soon()).value(), R"({"Id":"abc"})");
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The whole head is compared, so order and spelling of the headers count. The 13 is the byte
  // count of {"Image":"x"}.
  EXPECT_EQ(requests[0].head,
            "POST /v1.40/containers/create?name=web HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
            "application/json\r\nContent-Length: 13\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(requests[0].body, R"({"Image":"x"})");
}

TEST(HttpStreamTest, ChunkedLinesAcrossWrites) {
  FakeService service([](const FakeRequest&, FakeConnection& c) {
    c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    c.send("8\r\n{\"a\":1}\n\r\n");
    // The second chunk announces 8 bytes but only 4 come before the pause, so both the chunk and
    // the line have to be put together from two writes.
    c.send("8\r\n{\"b\"");
    std::this_thread::sleep_for(20ms);
    // The last chunk, "end", has no LF and must still come out as a line.
    c.send(":2}\n\r\n3\r\nend\r\n0\r\n\r\n");
  });
  auto stream = HttpStream::start(service.socket(), "GetEvents", get("/v1.40/events"), soon());
  ASSERT_TRUE(stream);
  std::vector<std::string> lines;
  while (auto line = stream->read_line(kMaxJsonLineBytes, soon()).value()) lines.push_back(*line);
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"a":1})", R"({"b":2})", "end"}));
}

TEST(HttpStreamTest, BodyUntilClose) {
  // Neither a length nor a coding is sent, so the body is framed by the close, and the end of the
  // stream after "[1,2]" is no error.
  FakeService service([](const FakeRequest&, FakeConnection& c) { c.send("HTTP/1.0 200 OK\r\n\r\n[1,2]"); });
  EXPECT_EQ(fetch(service).value(), "[1,2]");
}

TEST(HttpStreamTest, BrokenAndHostileAnswers) {
  struct Case {
    const char* name;
    std::function<void(FakeConnection&)> script;
    EngineError error;
  };
  // More than the 64 KiB allowed and without a blank line, so the head is refused for its size
  // while its end is still being looked for.
  const std::string huge_head = "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'x');
  const auto http_error = bad_answer(kBadHttp);
  const auto too_large = bad_answer(kTooLarge);
  // Neighbouring cases tell similar failures apart. No byte at all is a connection reset, but part
  // of a head is a bad answer. The length 67108865 is one past kMaxAnswerBytes and no body
  // follows, so the expected error shows that the announcement alone is refused; reading on would
  // have found a body cut short.
  const std::vector<Case> cases = {
      {"garbage", [](FakeConnection& c) { c.send("garbage\r\n\r\n"); }, http_error},
      {"head past its cap", [&](FakeConnection& c) { c.send(huge_head); }, too_large},
      {"head cut short", [](FakeConnection& c) { c.send("HTTP/1.1 200 OK\r\nContent-"); }, http_error},
      {"no answer at all", [](FakeConnection&) {}, os_failure("ListContainers", ECONNRESET)},
      {"truncated chunk",
       [](FakeConnection& c) { c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel"); },
       http_error},
      {"bad chunk size",
       [](FakeConnection& c) { c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"); },
       http_error},
      {"body cut short", [](FakeConnection& c) { c.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"); },
       http_error},
      {"framed two ways",
       [](FakeConnection& c) {
         // The chunked body is complete in itself, so only the double framing can be the reason
         // for the error.
         c.send("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
       },
       http_error},
      {"unknown coding",
       [](FakeConnection& c) { c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"); }, http_error},
      {"lengths disagree",
       [](FakeConnection& c) { c.send("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"); },
       http_error},
      {"announced past the cap",
       [](FakeConnection& c) { c.send("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n"); }, too_large},
      {"upgrade nobody asked for", [](FakeConnection& c) { c.send("HTTP/1.1 101 UPGRADED\r\n\r\n"); }, http_error},
      {"endless chunked answer",
       [](FakeConnection& c) {
         c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
         // Each chunk carries 65536 bytes, so 1024 of them fill the 64 MiB cap exactly and the
         // next one breaks it. No length is announced, which leaves the running count in read_all
         // to stop it.
         const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
         // Has no end of its own: it sends until a send fails.
         while (c.send(chunk)) {
         }
       },
       too_large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service for each case, so that no script sees another's connection.
    FakeService service([&](const FakeRequest&, FakeConnection& connection) { c.script(connection); });
    const auto body = fetch(service);
    // Has to stop the test here, since error() may not be called on a result that holds a value.
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error(), c.error) << describe(body.error());
  }
}

TEST(HttpStreamTest, LinePastItsCap) {
  FakeService service([](const FakeRequest&, FakeConnection& c) {
    c.send("HTTP/1.1 200 OK\r\n\r\n");
    // No LF is ever sent. Sixteen such blocks make exactly the 1 MiB cap, which is still allowed,
    // so the refusal comes with the bytes after them.
    const std::string block(65536, 'x');
    while (c.send(block)) {
    }
  });
  auto stream = HttpStream::start(service.socket(), "PullImage", get("/v1.40/images/create"), soon());
  ASSERT_TRUE(stream);
  const auto line = stream->read_line(kMaxJsonLineBytes, soon());
  ASSERT_FALSE(line);
  EXPECT_EQ(line.error(), bad_answer(kTooLarge));
}

TEST(HttpStreamTest, SilenceEndsAtTheDeadlineOrACancel) {
  // The script sends nothing, so the client waits for the head until something else ends the wait.
  FakeService service([](const FakeRequest&, FakeConnection& c) { (void)c.receive_all(); });
  const auto started = std::chrono::steady_clock::now();
  const auto body = fetch(service, soon(200ms));
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error(), os_failure("ListContainers", ETIMEDOUT));
  // Leaves ample room above the 200 ms deadline for a slow machine, yet still shows that the wait
  // was cut off and not run to the default 5 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);

  auto cancel = SharedEvent::create().value();
  std::thread canceller([&] {
    std::this_thread::sleep_for(50ms);
    cancel.set();
  });
  // Without a deadline, only the cancel event is left to end this wait.
  const auto cancelled = HttpStream::start(service.socket(), "GetEvents", get("/v1.40/events"), std::nullopt, &cancel);
  // Joined before the assertion: if that returned early, destroying a thread still joinable would
  // end the whole program.
  canceller.join();
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), os_failure("GetEvents", ECANCELED));
}

TEST(HttpStreamTest, ShutdownFromAnotherThreadEndsARead) {
  FakeService service([](const FakeRequest&, FakeConnection& c) {
    // "early" is sent together with the head, so it can land in the stream's buffer and not be
    // left for the raw connection.
    c.send("HTTP/1.1 101 UPGRADED\r\nUpgrade: tcp\r\n\r\nearly");
    (void)c.receive_all();
  });
  HttpRequest request = get("/v1.40/exec/x/start");
  request.method = "POST";
  request.body = "{}";
  // Without this, start would refuse the 101.
  request.upgrade = true;
  auto stream = HttpStream::start(service.socket(), "Exec", request, soon());
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->status(), 101);
  // Taken before the raw read below, which must find nothing waiting.
  EXPECT_EQ(stream->take_early_bytes(), "early");
  std::thread stopper([&] {
    // Gives the main thread time to get into read_some, so the shutdown meets a read under way.
    std::this_thread::sleep_for(50ms);
    stream->connection().shutdown();
  });
  char block[16];
  // With no deadline set, the read depends on the shutdown, which must show as a plain end of
  // stream (0) and not as an error.
  EXPECT_EQ(stream->connection().read_some(block, std::nullopt).value(), 0u);
  stopper.join();
}

TEST(HttpStreamTest, SocketsThatAreNotThere) {
  const auto missing = HttpStream::start("/nonexistent/engine.sock", "GetState", get("/_ping"), soon());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), EngineErrorKind::SessionStopped);
  // The slash makes the path one character longer than kMaxSocketPath. It must be refused as too
  // long, not reported like the missing socket above.
  const auto too_long = HttpStream::start("/" + std::string(kMaxSocketPath, 'a'), "GetState", get("/_ping"), soon());
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), os_failure("GetState", ENAMETOOLONG));
}

#ifndef NDEBUG
TEST(HttpStreamTest, NeverOnTheUiThreadInDebugBuilds) {
  // This style runs the death test in a freshly started process, which suits a program whose other
  // tests start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so the mark on the thread doesn't reach later tests.
  // The socket doesn't exist, so without the thread check the call would just return an error and
  // the test would fail.
  EXPECT_DEATH(
      {
        forbid_engine_calls_on_this_thread();
        (void)HttpStream::start("/nonexistent.sock", "GetState", get("/_ping"), soon());
      },
      "^container engine client called on the UI thread\n$");
}
#endif

}  // namespace
}  // namespace vexa::containers
