// Fuzz target for the SFTP client: the input is everything the server sends, then its end. The
// client starts and makes a fixed round of requests; every one must end, with a value or an
// error, and a file read can never hand out more bytes than the server sent.
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ssh_client/sftp_client.h"
#include "ssh_client/sftp_file.h"
#include "ssh_client/testing/memory_stream.h"

namespace {

using namespace vexa::ssh_client::sftp;

asio::awaitable<void> session(std::unique_ptr<vexa::ssh_client::ByteStream> stream, std::size_t sent, bool* done) {
  ClientSettings settings;
  settings.reply_wait = std::chrono::milliseconds(20);
  auto client = co_await Client::start(std::move(stream), settings);
  if (client) {
    auto& c = **client;
    co_await c.stat("/a");
    co_await c.realpath(".");
    if (auto folder = co_await c.opendir("/"); folder) {
      for (int i = 0; i < 3; ++i) {
        auto names = co_await c.readdir(*folder);
        if (!names || !*names) break;
      }
    }
    if (auto file = co_await c.open("/f", open_flags::kRead); file) {
      FileReader reader(std::move(*file), std::nullopt);
      std::size_t total = 0;
      for (;;) {
        auto bytes = co_await reader.next();
        if (!bytes || bytes->empty()) break;
        total += bytes->size();
        if (total > sent) std::abort();
      }
    }
    const std::vector<std::string> paths = {"/x", "/y"};
    auto removed = co_await c.remove_each(paths);
    if (removed.size() != paths.size()) std::abort();
  }
  *done = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  asio::io_context io;
  auto [client_end, server_end] = vexa::test_support::memory_stream_pair();
  client_end->in()->bytes.assign(data, data + size);
  client_end->in()->closed = true;
  bool done = false;
  asio::co_spawn(io, session(std::move(client_end), size, &done), asio::detached);
  io.run();
  if (!done) std::abort();
  return 0;
}
