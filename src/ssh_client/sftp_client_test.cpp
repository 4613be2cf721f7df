// The SFTP client against a scripted in-process server: the version exchange and limits, reply
// matching with several requests out, and a hostile server (oversized lengths, wrong request
// ids, truncated packets, silence), each ending in a clean error.
#include "ssh_client/sftp_client.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <array>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "base/io_error.h"
#include "base/testing/temp_dir.h"
#include "ssh_client/cancel_wait.h"
#include "ssh_client/link_stream.h"
#include "ssh_client/sftp_body_pool.h"
#include "ssh_client/sftp_copy.h"
#include "ssh_client/sftp_file.h"
#include "ssh_client/testing/co_assert.h"
#include "ssh_client/testing/sftp_peer.h"

namespace vexa::ssh_client::sftp {
namespace {

using namespace std::chrono_literals;
using test_support::PeerRequest;
using test_support::SftpPeer;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Runs the client side to its end with the peer beside it on one runtime.
void run(std::function<asio::awaitable<void>(SftpPeer&)> peer_side,
         std::function<asio::awaitable<void>(std::unique_ptr<ByteStream>)> client_side) {
  // One thread drives this io_context, so both sides interleave only at suspension points and can
  // share plain locals such as done without locks. It is a local of run, so coroutine frames still
  // waiting in it are destroyed before run returns; that is why the tests can hand in lambdas that
  // capture their own locals by reference.
  asio::io_context io;
  auto [client_end, peer_end] = test_support::memory_stream_pair();
  SftpPeer peer(std::move(peer_end));
  bool done = false;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> { co_await peer_side(peer); }, asio::detached);
  // The stream is moved into the lambda and out again to the client side, which needs the lambda
  // to be mutable because a captured value is const otherwise.
  asio::co_spawn(io, [&, stream = std::move(client_end)]() mutable -> asio::awaitable<void> {
    co_await client_side(std::move(stream));
    // Set when the client side returns, also when it returns early after a failed check. An
    // exception skips this line and shows up as the failed assertion below.
    done = true;
  }, asio::detached);
  // The limit lies above the longest reply wait used in these tests (10 s), so a client that times
  // out still gets to report its own error first. The loop wakes at least every 100 ms to look at
  // the clock, and it ends with the client side, whether or not the peer side has finished.
  const auto limit = std::chrono::steady_clock::now() + 20s;
  while (!done && std::chrono::steady_clock::now() < limit) io.run_one_for(100ms);
  // A fatal assertion returns from this function alone: the calling test goes on with its next
  // case or its checks after run.
  ASSERT_TRUE(done) << "the client side did not finish";
}

// GCC cannot brace-initialise from string literals inside a coroutine, so the offers are built
// outside.
Pairs limits_offer(const char* data = "1", bool fsync = false) {
  // The data decides whether the client asks: "1" leads to a limits request that the peer must
  // then answer, and "2" does not.
  Pairs pairs = {{"limits@openssh.com", data}};
  if (fsync) pairs.emplace_back("fsync@openssh.com", "1");
  return pairs;
}

// The braces pick the iterator constructor: the view's iterators do not convert to bytes, so the
// list constructor cannot match.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Keeps negotiation on and shortens the reply wait, so that cases which rely on a timeout take a
// fraction of a second instead of the default 10 s.
ClientSettings quick(std::chrono::milliseconds wait = 200ms) {
  ClientSettings settings;
  settings.reply_wait = wait;
  return settings;
}

// A flag is set when both the name and its data match. In the third case statvfs comes with "1"
// instead of "2", hardlink with "2" instead of "1" and fsync with no data, so all flags stay
// false; in the fourth the unknown posix-rename pair is passed over and expand-path still counts.
TEST(SftpClient, ExtensionFlagsNeedTheirExactData) {
  struct Case {
    Pairs pairs;
    ExtensionFlags flags;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{{"hardlink@openssh.com", "1"}, {"fsync@openssh.com", "1"}, {"statvfs@openssh.com", "2"},
        {"expand-path@openssh.com", "1"}},
       {true, true, true, true}},
      {{{"statvfs@openssh.com", "1"}, {"hardlink@openssh.com", "2"}, {"fsync@openssh.com", ""}}, {}},
      {{{"posix-rename@openssh.com", "1"}, {"expand-path@openssh.com", "1"}}, {false, false, false, true}},
  };
  for (const auto& c : cases) {
    run([&](SftpPeer& peer) -> asio::awaitable<void> { co_await peer.accept(c.pairs); },
        [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
          auto client = co_await Client::start(std::move(stream), quick());
          CO_ASSERT_MSG(client.has_value(), client.error().text());
          EXPECT_EQ((*client)->extensions(), c.flags) << c.pairs.size();
          // No case offers limits, so start must finish without asking for them: the peer here
          // answers nothing after the version exchange.
          EXPECT_EQ((*client)->limits(), ServerLimits{});
        });
  }
}

// The client keeps two numbers apart: the limit as the server gave it, and the maximum it works
// with, which is the smaller of that and its own. An offer of 1,000,000 is reported as such while
// the working maximum stays 262,144; 32,768 lowers it; 0 leaves the limit unset and the maximum
// alone.
TEST(SftpClient, LimitsReplySetsLimitsAndLowersOnlyASmallerMaximumPacket) {
  struct Case {
    std::uint64_t max_packet;
    std::uint32_t expected_max;
    std::optional<std::uint64_t> packet_limit;
  };
  for (const Case& c : std::vector<Case>{{1'000'000, 262'144, 1'000'000}, {32'768, 32'768, 32'768}, {0, 262'144, {}}}) {
    run([&](SftpPeer& peer) -> asio::awaitable<void> {
          co_await peer.accept(limits_offer());
          auto request = co_await peer.next();
          EXPECT_EQ(request->type, PacketType::Extended);
          EXPECT_EQ(request->reader().string(), std::string("limits@openssh.com"));
          // The four values go in the order packet, read, write, open handles. The 0 for reads
          // must come out as unset, not as a limit of no bytes, and so the default transfer length
          // applies below.
          co_await peer.send(PacketWriter(PacketType::ExtendedReply)
                                 .u32(request->id).u64(c.max_packet).u64(0).u64(4096).u64(64).finish());
        },
        [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
          auto client = co_await Client::start(std::move(stream), quick());
          CO_ASSERT_MSG(client.has_value(), client.error().text());
          EXPECT_EQ((*client)->max_packet(), c.expected_max);
          EXPECT_EQ((*client)->limits().max_packet, c.packet_limit);
          EXPECT_EQ((*client)->limits().max_read, std::nullopt);
          EXPECT_EQ((*client)->limits().max_write, 4096U);
          EXPECT_EQ((*client)->limits().max_open_handles, 64U);
          // A READ answer carries 9 bytes besides the data.
          EXPECT_EQ((*client)->read_length(), std::min<std::uint32_t>(kDefaultTransferLength, c.expected_max - 9));
          // The server's write limit of 4096 is below what the packet maximum leaves for data in
          // all three cases, so it decides.
          EXPECT_EQ((*client)->write_length(4), 4096U);
        });
  }
}

// Two reasons not to ask, one per round. With negotiation on, the limits pair carries "2" instead
// of "1"; with it off, the pair is right but ignored. The fsync pair is valid in both rounds, so
// its flag shows whether the extensions were read at all.
TEST(SftpClient, LimitsOfferedWithOtherDataOrToABareClientAreNotAskedFor) {
  for (const bool negotiate : {true, false}) {
    run([&](SftpPeer& peer) -> asio::awaitable<void> {
          co_await peer.accept(limits_offer(negotiate ? "2" : "1", true));
          // The first packet after VERSION is the test's STAT, not a limits request.
          auto request = co_await peer.next();
          EXPECT_EQ(request->type, PacketType::Stat);
          // "No such file" is an answer for exists, not an error: the result holds a value, and
          // that value is false.
          co_await peer.send(SftpPeer::status(request->id, status::kNoSuchFile));
        },
        [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
          auto settings = quick();
          settings.negotiate = negotiate;
          auto client = co_await Client::start(std::move(stream), settings);
          CO_ASSERT(client.has_value());
          EXPECT_EQ((*client)->extensions().fsync, negotiate);
          auto exists = co_await (*client)->exists("/x");
          CO_ASSERT(exists.has_value());
          EXPECT_FALSE(*exists);
        });
  }
}

// The peer reads nothing after its limits reply. A STAT that was sent anyway would therefore end
// as a timeout, so the Limit error shows that the request was refused before it went out.
TEST(SftpClient, ATinyPacketLimitIsHonouredBothWays) {
  run([&](SftpPeer& peer) -> asio::awaitable<void> {
        co_await peer.accept(limits_offer());
        auto request = co_await peer.next();
        co_await peer.send(PacketWriter(PacketType::ExtendedReply).u32(request->id).u64(1).u64(1).u64(1).u64(0).finish());
      },
      [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
        auto client = co_await Client::start(std::move(stream), quick());
        CO_ASSERT(client.has_value());
        EXPECT_EQ((*client)->max_packet(), 1U);
        // The 9 bytes around the data of a READ answer do not fit in a packet of 1. An unsigned 1
        // - 9 would wrap to 4,294,967,288, so the length has to stop at 0.
        EXPECT_EQ((*client)->read_length(), 0U);
        auto stat = co_await (*client)->stat("/a");
        CO_ASSERT(!(stat.has_value()));
        EXPECT_EQ(stat.error().kind, SftpError::Kind::Limit);
      });
}

// The failures can come at either stage of start, the wait for VERSION or the limits request, and
// each has to come back from start as an error of the right kind, with no client.
TEST(SftpClient, VersionExchangeFailures) {
  struct Case {
    const char* name;
    std::function<asio::awaitable<void>(SftpPeer&)> peer;
    SftpError::Kind kind;
  };
  const std::vector<Case> cases = {
      {"silence", [](SftpPeer& peer) -> asio::awaitable<void> { co_await peer.next(); }, SftpError::Kind::Timeout},
      {"closed", [](SftpPeer& peer) -> asio::awaitable<void> {
         // INIT is read before the stream is closed, so the client has got its first packet out
         // and fails while it waits for VERSION.
         co_await peer.next();
         peer.stream().close();
       }, SftpError::Kind::Unexpected},
      {"other version", [](SftpPeer& peer) -> asio::awaitable<void> {
         co_await peer.next();
         // The client speaks version 3, so a reply that names version 6 is refused even though the
         // packet itself is well formed.
         co_await peer.send(PacketWriter(PacketType::Version).u32(6).finish());
       }, SftpError::Kind::Unexpected},
      {"limits refused", [](SftpPeer& peer) -> asio::awaitable<void> {
         co_await peer.accept(limits_offer());
         auto request = co_await peer.next();
         // A server that offers the limits and then refuses the request fails the whole start,
         // although its VERSION was accepted. The status error is passed on as it came.
         co_await peer.send(SftpPeer::status(request->id, status::kOpUnsupported, "no"));
       }, SftpError::Kind::Status},
  };
  for (const auto& c : cases) {
    run(c.peer, [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
      auto client = co_await Client::start(std::move(stream), quick(100ms));
      CO_ASSERT_MSG(!(client.has_value()), c.name);
      EXPECT_EQ(client.error().kind, c.kind) << c.name << ": " << client.error().text();
    });
  }
}

TEST(SftpClient, RepliesAreMatchedByIdWhateverTheirOrder) {
  run([&](SftpPeer& peer) -> asio::awaitable<void> {
        co_await peer.accept();
        std::vector<PeerRequest> requests;
        // The peer answers nothing until it holds all three requests. A client that waited for
        // each answer before sending the next request would time out here.
        for (int i = 0; i < 3; ++i) requests.push_back(*co_await peer.next());
        // Answered last first.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
          const auto path = it->reader().string().value();
          // The denial and the path in the message tie each answer to its request: an answer
          // matched by arrival order instead of by id would put the text for "/c" in the first
          // place and "/a" in the last.
          co_await peer.send(SftpPeer::status(it->id, path == "/b" ? status::kPermissionDenied : status::kOk,
                                              "for " + path));
        }
      },
      [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
        auto client = co_await Client::start(std::move(stream), quick());
        CO_ASSERT(client.has_value());
        const std::vector<std::string> paths = {"/a", "/b", "/c"};
        // remove_each takes a span, so the paths sit in a named vector that outlives the await.
        auto results = co_await (*client)->remove_each(paths);
        CO_ASSERT((results.size()) == (3U));
        EXPECT_TRUE(results[0].has_value());
        CO_ASSERT(!(results[1].has_value()));
        EXPECT_EQ(results[1].error(), SftpError::status(status::kPermissionDenied, "for /b"));
        EXPECT_TRUE(results[2].has_value());
      });
}

// The client sends "/next" after "/slow" has timed out, so the peer's second next() returns only
// once the first request has been given up. The late answer then tests that a given-up id is still
// known: an id that was never sent ends the session, as the "unknown id" case further down shows.
TEST(SftpClient, ALateReplyAfterATimeoutIsDroppedAndTheSessionGoesOn) {
  run([&](SftpPeer& peer) -> asio::awaitable<void> {
        co_await peer.accept();
        auto slow = co_await peer.next();
        auto next = co_await peer.next();
        // The answer to the request given up on comes first.
        co_await peer.send(SftpPeer::status(slow->id, status::kOk));
        co_await peer.send(SftpPeer::status(next->id, status::kOk));
      },
      [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
        auto client = co_await Client::start(std::move(stream), quick(100ms));
        CO_ASSERT(client.has_value());
        auto first = co_await (*client)->remove("/slow");
        CO_ASSERT(!(first.has_value()));
        EXPECT_EQ(first.error().text(), std::string("Timeout"));
        auto second = co_await (*client)->remove("/next");
        EXPECT_TRUE(second.has_value()) << second.error().text();
      });
}

// Each hostile reply to an outstanding STAT; the request ends with the error and the session
// is over, with nothing allocated for the announced length.
TEST(SftpClient, HostileRepliesEndTheSessionCleanly) {
  struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>(std::uint32_t id)> reply;
    // For replies that stop partway, where the client still waits for bytes and the closed stream
    // has to end that wait. The other replies leave the stream open, so the client must refuse
    // them from what it has already received.
    bool close_after;
    SftpError expected;
  };
  // Builds the four length bytes alone, highest byte first, with no body behind them: 262,145
  // becomes 0, 4, 0, 1. The client has to refuse on the length itself, since waiting for the body
  // would run into the reply wait.
  auto header = [](std::uint32_t length) {
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                                     static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  };
  const std::vector<Case> cases = {
      {"length of 4 GiB", [&](std::uint32_t) { return header(0xFFFFFFFF); }, false,
       SftpError::limit("a packet of 4294967295 bytes is over the maximum of 262144")},
      {"one byte over", [&](std::uint32_t) { return header(262'145); }, false,
       SftpError::limit("a packet of 262145 bytes is over the maximum of 262144")},
      {"zero length", [&](std::uint32_t) { return header(0); }, false, SftpError::unexpected_packet()},
      {"unknown id", [](std::uint32_t id) { return SftpPeer::status(id + 7, status::kOk); }, false,
       SftpError::unexpected_packet()},
      {"second VERSION", [](std::uint32_t) { return PacketWriter(PacketType::Version).u32(3).finish(); }, false,
       SftpError::unexpected_packet()},
      {"truncated body", [&](std::uint32_t id) {
         auto packet = SftpPeer::status(id, status::kOk, "a long message that is cut");
         // Twelve bytes are the length (4), the type (1), the request id (4) and three of the four
         // bytes of the status code. The length still announces the full packet, so the client
         // goes on reading until the stream ends.
         packet.resize(12);
         return packet;
       }, true, SftpError::session_closed()},
      {"truncated header", [](std::uint32_t) { return std::vector<std::uint8_t>{0, 0}; }, true,
       SftpError::session_closed()},
  };
  for (const auto& c : cases) {
    run([&](SftpPeer& peer) -> asio::awaitable<void> {
          co_await peer.accept();
          auto request = co_await peer.next();
          co_await peer.send(c.reply(request->id));
          if (c.close_after) peer.stream().close();
        },
        [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
          // A long reply wait: the error must come from the reply, not the clock.
          auto client = co_await Client::start(std::move(stream), quick(10s));
          CO_ASSERT(client.has_value());
          const auto started = std::chrono::steady_clock::now();
          auto stat = co_await (*client)->stat("/a");
          // Half the reply wait leaves room for a slow machine while still telling an error caused
          // by the reply from a timeout at 10 s.
          EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.name;
          CO_ASSERT_MSG(!(stat.has_value()), c.name);
          EXPECT_EQ(stat.error(), c.expected) << c.name << ": " << stat.error().text();
          // Nothing more goes out once the session has failed.
          auto again = co_await (*client)->stat("/b");
          CO_ASSERT(!(again.has_value()));
          // The session keeps the error that ended it and gives it to later requests. A second
          // failure such as a timeout must not replace it.
          EXPECT_EQ(again.error(), c.expected) << c.name;
        });
  }
}

// Here the length, type and id are sound and only the contents are wrong, so the client still
// knows where the next packet starts. The failure stays with the one request, unlike the replies
// in the test above, which end the session.
TEST(SftpClient, MalformedReplyBodiesFailOnlyTheirRequest) {
  struct Case {
    const char* name;
    bool names;  // asked with REALPATH, else with STAT
    std::function<std::vector<std::uint8_t>(std::uint32_t id)> reply;
  };
  // The counts and lengths promise more than the packet holds. The string announces 1000 bytes
  // with 8 left. Attribute flags 0x5 stand for a size (8 bytes) and permissions (4 bytes), but 4
  // bytes follow. The two large counts have nothing behind them, so they must be checked against
  // the remaining bytes before room is made for that many entries.
  const std::vector<Case> cases = {
      {"name count beyond the packet", true,
       [](std::uint32_t id) { return PacketWriter(PacketType::Name).u32(id).u32(0x7FFFFFFF).finish(); }},
      {"string past the end", true,
       [](std::uint32_t id) { return PacketWriter(PacketType::Name).u32(id).u32(1).u32(1000).u32(0).u32(0).finish(); }},
      {"two names for a REALPATH", true,
       [](std::uint32_t id) { return SftpPeer::names(id, {{"/a", "", {}}, {"/b", "", {}}}); }},
      {"attributes cut short", false,
       [](std::uint32_t id) { return PacketWriter(PacketType::Attrs).u32(id).u32(0x5).u32(1).finish(); }},
      {"extended attribute count beyond the packet", false,
       [](std::uint32_t id) { return PacketWriter(PacketType::Attrs).u32(id).u32(0x80000000).u32(1u << 30).finish(); }},
      {"a handle for a STAT", false, [](std::uint32_t id) { return SftpPeer::handle(id, "h"); }},
      {"a status without a code", false, [](std::uint32_t id) { return PacketWriter(PacketType::Status).u32(id).finish(); }},
  };
  for (const auto& c : cases) {
    run([&](SftpPeer& peer) -> asio::awaitable<void> {
          co_await peer.accept();
          auto bad = co_await peer.next();
          co_await peer.send(c.reply(bad->id));
          // Taken after the bad reply has gone out. That this request arrives at all, and that its
          // answer with size 5 is accepted, shows the session survived.
          auto good = co_await peer.next();
          Attributes attrs;
          attrs.size = 5;
          co_await peer.send(SftpPeer::attrs(good->id, attrs));
        },
        [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
          auto client = co_await Client::start(std::move(stream), quick(2s));
          CO_ASSERT(client.has_value());
          // realpath and stat return different result types, so the error is copied out to let
          // both kinds of case share the checks below.
          std::optional<SftpError> error;
          if (c.names) {
            if (auto r = co_await (*client)->realpath("."); !r) error = r.error();
          } else {
            if (auto r = co_await (*client)->stat("/bad"); !r) error = r.error();
          }
          CO_ASSERT_MSG(error.has_value(), c.name);
          EXPECT_EQ(*error, SftpError::unexpected_packet()) << c.name << ": " << error->text();
          auto good = co_await (*client)->stat("/good");
          CO_ASSERT_MSG(good.has_value(), c.name << ": " << good.error().text());
          EXPECT_EQ(good->size, 5U);
        });
  }
}

// Serves one file for READ: pieces are answered in order, some short, as a server may.
asio::awaitable<void> serve_file(SftpPeer& peer, std::vector<std::uint8_t> content, std::size_t short_every,
                                 std::size_t* reads_seen, std::uint64_t max_read = 0) {
  // With max_read 0 no extension is offered, and the client reads in its default pieces of 32,768
  // bytes. Any other value goes through a limits exchange, which has to be answered before the
  // client starts its file requests.
  if (max_read == 0) {
    co_await peer.accept();
  } else {
    co_await peer.accept(limits_offer());
    auto asked = co_await peer.next();
    if (!asked) co_return;
    // The 0 leaves the packet limit unset, so the client's own maximum of 262,144 stays and
    // max_read can take effect up to that size less the answer's overhead.
    co_await peer.send(PacketWriter(PacketType::ExtendedReply).u32(asked->id).u64(0).u64(max_read).u64(4096).u64(64).finish());
  }
  std::size_t count = 0;
  for (;;) {
    auto request = co_await peer.next();
    // No request means the client's end is gone. This is how the server loop ends once its start
    // has succeeded.
    if (!request) co_return;
    if (request->type == PacketType::Open) {
      co_await peer.send(SftpPeer::handle(request->id, "H"));
      continue;
    }
    if (request->type == PacketType::Close) {
      co_await peer.send(SftpPeer::status(request->id, status::kOk));
      continue;
    }
    if (request->type == PacketType::Stat) {
      // A regular file, its size left out as a server may.
      Attributes attrs;
      attrs.permissions = kTypeFile | 0644;
      co_await peer.send(SftpPeer::attrs(request->id, attrs));
      continue;
    }
    EXPECT_EQ(request->type, PacketType::Read);
    ++*reads_seen;
    auto reader = request->reader();
    EXPECT_EQ(reader.string(), std::string("H"));
    const auto offset = reader.u64().value();
    auto length = reader.u32().value();
    // Has to come before the subtraction below: past the end, content.size() - offset would wrap
    // to a huge count. An offset exactly at the end also gets EOF, so an empty file answers its
    // first READ with it.
    if (offset >= content.size()) {
      co_await peer.send(SftpPeer::status(request->id, status::kEof));
      continue;
    }
    // Cuts every short_every-th data answer to a third, so a READ of 32,768 bytes gets 10,922 and
    // the reader has to ask again for the rest. The minimum of 1 keeps the answer from being
    // empty. EOF answers are not counted, as they have left the loop body by now.
    if (short_every != 0 && ++count % short_every == 0) length = std::max<std::uint32_t>(1, length / 3);
    const auto n = std::min<std::size_t>(length, content.size() - offset);
    co_await peer.send(SftpPeer::data(request->id, std::span(content).subspan(offset, n)));
  }
}

// Depends on the index alone, so equal sizes give equal content. Index 1 gives 7919 >> 3 = 989,
// stored as its low byte, 221.
std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
  return out;
}

TEST(SftpFile, PipelinedReadsHandOutTheFileInOrderThroughShortAnswers) {
  struct Case {
    std::size_t size;
    std::optional<std::uint64_t> hint;
    std::size_t short_every;
  };
  // The hint is exact, missing or far too small. In the last case 100 is given for 300,000 bytes,
  // and the whole file must still come: the hint may steer how far the reader asks ahead, but not
  // where the file ends.
  const std::vector<Case> cases = {
      {0, 0, 0},
      {1, 1, 0},
      {200'000, 200'000, 0},
      {200'000, std::nullopt, 3},
      {1'000'003, 1'000'003, 2},
      {300'000, 100, 0},
  };
  for (const auto& c : cases) {
    const auto content = pattern(c.size);
    std::size_t reads = 0;
    // serve_file takes the content by value, so its coroutine frame holds its own copy; the peer
    // and the counter are references and have to outlive it.
    run([&](SftpPeer& peer) { return serve_file(peer, content, c.short_every, &reads); },
        [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
          auto client = co_await Client::start(std::move(stream), quick(2s));
          CO_ASSERT(client.has_value());
          auto handle = co_await (*client)->open("/f", open_flags::kRead);
          CO_ASSERT(handle.has_value());
          FileReader reader(std::move(*handle), c.hint);
          std::vector<std::uint8_t> got;
          for (;;) {
            auto bytes = co_await reader.next();
            CO_ASSERT_MSG(bytes.has_value(), bytes.error().text());
            // Empty bytes with no error mark the end of the file, so the reader must not hand out
            // an empty piece before that.
            if (bytes->empty()) break;
            got.insert(got.end(), bytes->begin(), bytes->end());
          }
          EXPECT_TRUE(got == content) << "size " << c.size << " got " << got.size();
        });
    if (c.hint == c.size && c.short_every == 0) {
      // Told the size, the reader asks for each piece once and once more to see the end.
      const std::size_t pieces = (c.size + kDefaultTransferLength - 1) / kDefaultTransferLength;
      // For 200,000 bytes that is (200,000 + 32,767) / 32,768 = 7 pieces and 8 reads. An empty
      // file has 0 pieces and takes the one read that meets the end.
      EXPECT_EQ(reads, pieces + 1) << c.size;
    }
  }
}

// The answers' bodies go back to the session's pool once their bytes are done with, for the
// next answers, while the reader lives; bytes that outlive the reader free their body.
TEST(SftpFile, AReadersAnswerBodiesAreReusedWhileItLives) {
  const auto content = pattern(2'000'000);
  std::size_t reads = 0;
  // Answers as big as the server's own.
  run([&](SftpPeer& peer) { return serve_file(peer, content, 0, &reads, 255 * 1024); },
      [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
        auto client = co_await Client::start(std::move(stream), quick(2s));
        CO_ASSERT(client.has_value());
        // The server's 261,120 replaces the default of 32,768 here, upwards. It still fits under
        // the packet maximum, which leaves 262,135 bytes for data.
        EXPECT_EQ((*client)->read_length(), 255u * 1024);
        const std::shared_ptr<BodyPool> pool = (*client)->body_pool();
        auto handle = co_await (*client)->open("/f", open_flags::kRead);
        CO_ASSERT(handle.has_value());
        // Held in an optional so that the reader can be destroyed on its own while the client, the
        // pool and the last bytes are still there.
        std::optional<FileReader> reader(std::in_place, std::move(*handle), content.size());
        std::vector<std::uint8_t> got;
        std::size_t most_kept = 0;
        FileBytes last;
        for (;;) {
          auto bytes = co_await reader->next();
          CO_ASSERT_MSG(bytes.has_value(), bytes.error().text());
          if (bytes->empty()) break;
          got.insert(got.end(), bytes->begin(), bytes->end());
          // Taking the new bytes lets go of the previous ones, whose body can then return to the
          // pool. The order matters: the content is copied before the move, and the pool is looked
          // at after it.
          last = std::move(*bytes);
          // The highest count is kept because bodies leave the pool again for later answers, so
          // the count at the end of the loop would say little.
          most_kept = std::max(most_kept, pool->kept());
        }
        EXPECT_TRUE(got == content);
        EXPECT_GT(most_kept, 0u) << "no body came back";
        reader.reset();
        EXPECT_EQ(pool->kept(), 0u) << "kept past the reader";
        // Lets go of the last body after its reader has gone. The pool must not take it back, as
        // no reader is left to use it.
        last = FileBytes();
        EXPECT_EQ(pool->kept(), 0u) << "kept after the reader";
      });
}

// A server that gives no size: the download reads to the end of the file.
TEST(SftpFile, ADownloadWithoutASizeReadsToTheEnd) {
  const auto content = pattern(150'000);
  test_support::TempDir local;
  const std::string saved = (local.path() / "f").string();
  std::size_t reads = 0;
  std::vector<std::uint64_t> progress;
  // serve_file answers STAT with a type and permissions but no size, which is the situation this
  // test needs.
  run([&](SftpPeer& peer) { return serve_file(peer, content, 0, &reads); },
      [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
        auto client = co_await Client::start(std::move(stream), quick(2s));
        CO_ASSERT(client.has_value());
        const SftpLink link{std::move(*client), CancelToken{}};
        auto done = co_await download_remote_file(link, "/f", saved, CancelToken{},
                                                  [&](std::uint64_t d) { progress.push_back(d); });
        CO_ASSERT_MSG(done.has_value(), int(done.error().code()));
      });
  // Read back after run has returned, when the download's coroutine and whatever it held are gone.
  std::ifstream in(saved, std::ios::binary);
  const std::vector<std::uint8_t> got{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(got == content) << got.size();
  // A fatal check, because back() on an empty vector is undefined.
  ASSERT_FALSE(progress.empty());
  // The callback gets running totals, not the size of each piece, so the last value is the whole
  // 150,000.
  EXPECT_EQ(progress.back(), content.size());
}

// The local file's writes fail (a full disk): the download ends with the system's message,
// not with a copy that looks whole.
TEST(SftpFile, ADownloadWhoseLocalWritesFailReportsTheSystemsError) {
  const auto content = pattern(3'000'000);
  std::size_t reads = 0;
  run([&](SftpPeer& peer) { return serve_file(peer, content, 0, &reads); },
      [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
        auto client = co_await Client::start(std::move(stream), quick(2s));
        CO_ASSERT(client.has_value());
        const SftpLink link{std::move(*client), CancelToken{}};
        // On Linux, /dev/full can be opened for writing, and writes to it fail with ENOSPC, so the
        // error appears without filling a disk.
        auto done = co_await download_remote_file(link, "/f", "/dev/full", CancelToken{}, {});
        CO_ASSERT(!done.has_value());
        // The pointer is null when the download failed for another reason, for example on the
        // remote side, so it is checked before the text is compared.
        const auto* failure = done.error().get<remote_files_errors::LocalWrite>();
        CO_ASSERT_MSG(failure != nullptr, int(done.error().code()));
        EXPECT_EQ(failure->text, base::IoError::from_errno(ENOSPC).text);
      });
}

TEST(SftpFile, AnAnswerLongerThanAskedForIsRefused) {
  run([&](SftpPeer& peer) -> asio::awaitable<void> {
        co_await peer.accept();
        auto open = co_await peer.next();
        co_await peer.send(SftpPeer::handle(open->id, "H"));
        auto read = co_await peer.next();
        // One byte more than the 32,768 a READ asks for at most under the default settings. The
        // packet is far below the packet maximum, so it is the comparison with the requested
        // length that has to catch it.
        co_await peer.send(SftpPeer::data(read->id, pattern(kDefaultTransferLength + 1)));
      },
      [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
        auto client = co_await Client::start(std::move(stream), quick(2s));
        auto handle = co_await (*client)->open("/f", open_flags::kRead);
        FileReader reader(std::move(*handle), 10);
        auto bytes = co_await reader.next();
        CO_ASSERT(!(bytes.has_value()));
        EXPECT_EQ(bytes.error(), SftpError::unexpected_packet());
      });
}

TEST(SftpFile, PipelinedWritesKeepOrderAndReportARefusedPieceByClose) {
  // Runs once with all pieces accepted and once with number 5, the sixth counted from 0, refused.
  for (const std::optional<std::size_t> refuse : {std::optional<std::size_t>{}, std::optional<std::size_t>{5}}) {
    std::vector<std::uint8_t> written;
    std::size_t most_outstanding = 0;
    run([&](SftpPeer& peer) -> asio::awaitable<void> {
          co_await peer.accept();
          auto open = co_await peer.next();
          co_await peer.send(SftpPeer::handle(open->id, "W"));
          std::size_t index = 0;
          for (;;) {
            auto request = co_await peer.next();
            if (!request) co_return;
            if (request->type == PacketType::Close) {
              co_await peer.send(SftpPeer::status(request->id, status::kOk));
              continue;
            }
            auto reader = request->reader();
            // Steps over the handle. The fields are read in sequence, so the offset cannot be
            // reached without this call.
            reader.string();
            const auto offset = reader.u64().value();
            const auto data = reader.bytes().value();
            // Each piece must start where the bytes received so far end, which rules out gaps,
            // overlaps and pieces sent out of order. A refused piece is added to written as well,
            // so the check holds for those that follow it.
            EXPECT_EQ(offset, written.size());
            written.insert(written.end(), data.begin(), data.end());
            const bool refused = refuse && index++ == *refuse;
            // Counts whole transfer lengths still unread in the peer's input, before the current
            // request is answered. More than 4 means at least 5 * 32,768 = 163,840 bytes were sent
            // ahead.
            most_outstanding = std::max(most_outstanding, peer.stream().in()->bytes.size() / kDefaultTransferLength);
            co_await peer.send(SftpPeer::status(request->id, refused ? status::kFailure : status::kOk,
                                                refused ? "disk full" : ""));
          }
        },
        [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
          auto client = co_await Client::start(std::move(stream), quick(2s));
          auto handle = co_await (*client)->open("/f", open_flags::kWrite | open_flags::kCreate);
          FileWriter writer(std::move(*handle));
          const auto content = pattern(1'000'000);
          Result<void> outcome;
          // A default Result<void> is a success, so the loop starts, and it stops at the first
          // failed write. Each call passes up to 65,536 bytes, twice the default transfer length.
          for (std::size_t at = 0; at < content.size() && outcome; at += 65'536) {
            const auto n = std::min<std::size_t>(65'536, content.size() - at);
            outcome = co_await writer.write(std::span(content).subspan(at, n));
          }
          // Pieces may still be unanswered when the last write returns, so a refusal that no write
          // reported has to come out of close. After a failed write, close is skipped and that
          // error is kept.
          if (outcome) outcome = co_await writer.close();
          if (refuse) {
            CO_ASSERT(!(outcome.has_value()));
            EXPECT_EQ(outcome.error(), SftpError::status(status::kFailure, "disk full"));
          } else {
            CO_ASSERT_MSG(outcome.has_value(), outcome.error().text());
            EXPECT_TRUE(written == content);
          }
        });
    // The writer sends ahead instead of waiting for each answer.
    if (!refuse) {
      EXPECT_GT(most_outstanding, 4U);
    }
  }
}

TEST(SftpClient, AHandleOpenedForAnAbandonedRequestIsClosed) {
  std::vector<PacketType> seen;
  run([&](SftpPeer& peer) -> asio::awaitable<void> {
        co_await peer.accept();
        auto open = co_await peer.next();
        // Getting the STAT shows that the client has given up on the OPEN, since it sends this
        // request after open has returned its timeout.
        auto stat = co_await peer.next();
        // The OPEN is answered only after the client gave up on it.
        co_await peer.send(SftpPeer::handle(open->id, "late"));
        // Sent after the late handle, so the client reads the handle first. Its CLOSE is therefore
        // queued before exists returns and before the REMOVE can be sent.
        co_await peer.send(SftpPeer::status(stat->id, status::kNoSuchFile));
        for (;;) {
          auto request = co_await peer.next();
          if (!request) co_return;
          seen.push_back(request->type);
          if (request->type == PacketType::Close) {
            EXPECT_EQ(request->reader().string(), std::string("late"));
          }
          co_await peer.send(SftpPeer::status(request->id, status::kOk));
        }
      },
      [&](std::unique_ptr<ByteStream> stream) -> asio::awaitable<void> {
        auto client = co_await Client::start(std::move(stream), quick(100ms));
        auto open = co_await (*client)->open("/f", open_flags::kRead);
        CO_ASSERT(!(open.has_value()));
        auto exists = co_await (*client)->exists("/g");
        CO_ASSERT(exists.has_value());
        EXPECT_FALSE(*exists);
        EXPECT_TRUE(co_await (*client)->remove("/h"));
      });
  // Exactly one CLOSE, and ahead of the REMOVE. Without it the server would keep a file open that
  // no caller holds a handle for.
  EXPECT_EQ(seen, (std::vector<PacketType>{PacketType::Close, PacketType::Remove}));
}

TEST(LinkStream, TheLostSignalFiresWhenTheStreamEndsOrFails) {
  asio::io_context io;
  auto [near, far] = test_support::memory_stream_pair();
  CancelToken lost;
  auto link = make_link_stream(std::move(near), lost);
  bool done = false;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> {
    std::array<std::uint8_t, 4> buffer{};
    // A read into no room reads nothing and is not the end.
    auto none = co_await link->read_some(std::span<std::uint8_t>());
    EXPECT_EQ(none, 0U);
    // A read into an empty buffer returns 0, the same count as the end of the stream, so the
    // wrapper has to look at the buffer size before it takes 0 for a lost link.
    EXPECT_FALSE(lost.is_cancelled());
    // The temporary vector lives until the whole await expression is done, so the bytes stay valid
    // for the length of the write.
    co_await far->write_all(bytes_of("ab"));
    auto some = co_await link->read_some(buffer);
    EXPECT_EQ(some, 2U);
    EXPECT_FALSE(lost.is_cancelled());
    far->close();
    auto end = co_await link->read_some(buffer);
    EXPECT_EQ(end, 0U);
    EXPECT_TRUE(lost.is_cancelled());
    done = true;
  }, asio::detached);
  io.run();
  EXPECT_TRUE(done);

  CancelToken lost_on_write;
  auto [a, b] = test_support::memory_stream_pair();
  // Closed before the write starts, so the write itself fails. Nothing is read on this stream,
  // which shows that a failed write alone fires the signal.
  b->close();
  auto writing = make_link_stream(std::move(a), lost_on_write);
  asio::co_spawn(io, [&]() -> asio::awaitable<void> {
    auto written = co_await writing->write_all(bytes_of("x"));
    EXPECT_FALSE(written.has_value());
  }, asio::detached);
  // The first run() ended because it was out of work and left the context stopped. Without restart
  // the second run() would return at once and the write would never happen.
  io.restart();
  io.run();
  EXPECT_TRUE(lost_on_write.is_cancelled());
}

TEST(CancelToken, AWaiterRegisteredBeforeACancelFromAnotherThreadWakes) {
  // Repeated because the outcome depends on thread timing. The waiter starts only inside run_for,
  // so the cancel may come before, during or after its registration, and it must wake in each
  // case.
  for (int round = 0; round < 50; ++round) {
    asio::io_context io;
    CancelToken token;
    bool woke = false;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
      co_await cancelled(token);
      woke = true;
    }, asio::detached);
    // The thread cancels its own copy of the token while the waiter and the check below use the
    // original, so copies have to share one state.
    std::thread canceller([token] { token.cancel(); });
    // Returns as soon as the waiter has finished. The 5 s bound turns a missed wake-up into a
    // failed check instead of a test that hangs.
    io.run_for(5s);
    // Joined before the checks, so the cancel has certainly happened by then. Destroying a
    // std::thread that is still joinable would terminate the process.
    canceller.join();
    EXPECT_TRUE(woke);
    EXPECT_TRUE(token.is_cancelled());
  }
}

}  // namespace
}  // namespace vexa::ssh_client::sftp
