// The output reader on a pipe, whose backlog (unlike a pty's 4 KiB) can be made large: how it
// merges what waits into chunks and how it ends. The input writer and the UI thread's own
// writes on a pty whose slave side the test reads.
#include "host/shells/pty_threads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "host/shells/pty_device.h"
#include "session/input_line.h"

namespace vexa::host::shells {
namespace {

using session::Bytes;
using session::OneshotReceiver;
using session::OutputChunk;
using session::OutputNotifier;
using session::QueueReceiver;
using session::Unit;
using session::make_bounded;
using session::make_oneshot;

struct Pipe {
  base::UniqueFd read;
  base::UniqueFd write;
};

Pipe make_pipe(int capacity) {
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  Pipe pipe{base::UniqueFd(fds[0]), base::UniqueFd(fds[1])};
  // The reader's end is non-blocking, as a pty's master is opened.
  EXPECT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  EXPECT_GE(::fcntl(fds[1], F_SETPIPE_SZ, capacity), capacity);
  return pipe;
}

void write_all(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<std::size_t>(n);
  }
}

struct Reader {
  QueueReceiver<OutputChunk> output;
  OneshotReceiver<Unit> end;
  std::thread thread;
};

Reader start_reader(base::UniqueFd source, std::size_t queue_chunks = 256) {
  auto [end_tx, end_rx] = make_oneshot<Unit>();
  auto [output_tx, output_rx] = make_bounded<OutputChunk>(queue_chunks);
  ReaderState state{std::move(end_tx),
                    std::make_shared<std::atomic<bool>>(false),
                    std::move(output_tx),
                    OutputNotifier{},
                    std::move(source),
                    std::make_shared<const StopSignal>(),
                    std::nullopt,
                    std::make_shared<session::ChunkPool>(4),
                    nullptr};
  Reader reader{std::move(output_rx), std::move(end_rx), {}};
  reader.thread = std::thread(
      [state = std::make_shared<ReaderState>(std::move(state))] { pty_output_reader(std::move(*state)); });
  return reader;
}

std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return text;
}

TEST(PtyOutputReader, ABacklogIsMergedIntoChunksOfAtMost65536Bytes) {
  Pipe pipe = make_pipe(256 * 1024);
  const std::string sent = pattern(200'000);
  write_all(pipe.write.get(), sent);
  pipe.write.reset();
  Reader reader = start_reader(std::move(pipe.read));
  reader.thread.join();

  std::string got;
  std::vector<std::size_t> sizes;
  while (auto chunk = reader.output.try_receive()) {
    sizes.push_back(chunk->size());
    got.append(chunk->begin(), chunk->end());
  }
  EXPECT_TRUE(got == sent);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{65'536, 65'536, 65'536, 3'392}));
  EXPECT_TRUE(reader.end.try_receive().has_value());
}

TEST(PtyOutputReader, AClosedOutputQueueEndsTheReaderWithItsEndSignal) {
  Pipe pipe = make_pipe(64 * 1024);
  Reader reader = start_reader(std::move(pipe.read), 1);
  write_all(pipe.write.get(), "first");
  // The session goes while the program keeps printing.
  reader.output = {};
  write_all(pipe.write.get(), "second");
  reader.thread.join();
  EXPECT_TRUE(reader.end.try_receive().has_value());
}

// A pty without a shell: the test reads its slave side, raw, so the bytes come as written.
PtyPair open_raw_pty() {
  auto pty = open_pty({.columns = 80, .rows = 24});
  EXPECT_TRUE(pty);
  termios modes{};
  EXPECT_EQ(::tcgetattr(pty->slave.get(), &modes), 0);
  ::cfmakeraw(&modes);
  EXPECT_EQ(::tcsetattr(pty->slave.get(), TCSANOW, &modes), 0);
  return std::move(*pty);
}

// Reads the slave until `size` bytes came; less when it stays silent for 20 s.
std::string read_slave(int slave, std::size_t size) {
  std::string got;
  char buffer[65'536];
  while (got.size() < size) {
    pollfd fd{slave, POLLIN, 0};
    if (::poll(&fd, 1, 20'000) <= 0) break;
    const ssize_t n = ::read(slave, buffer, std::min(sizeof buffer, size - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Keys typed while the writer is idle go into the master at once; a paste the pty cannot hold
// goes in as far as it takes, the rest queued first in line; what is typed while anything is
// queued or the writer writes queues behind, even with room in the pty again.
TEST(PtyInput, TheUiThreadWritesOnlyWhileNothingIsQueuedOrBeingWritten) {
  PtyPair pty = open_raw_pty();
  auto device =
      std::make_shared<PtyInput>(base::UniqueFd(::fcntl(pty.master.get(), F_DUPFD_CLOEXEC, 0)));
  auto [input_tx, input_rx] = session::make_input_queue();
  std::optional<session::QueueSender<Bytes>> queue = input_tx;
  std::optional<session::InputLine> line;
  line.emplace(std::move(input_tx), OutputNotifier{}, device);

  // No writer runs yet: what the slave gets, the UI thread wrote.
  line->send_typed(bytes("key1|"));
  EXPECT_EQ(read_slave(pty.slave.get(), 5), "key1|");

  const std::string paste = pattern(512 * 1024);
  line->send_typed(bytes(paste));
  EXPECT_GT(queue->queued_bytes(), 0U);
  EXPECT_LT(queue->queued_bytes(), paste.size());
  line->send_typed(bytes("key2|"));
  std::string got = read_slave(pty.slave.get(), 1024);
  line->send_typed(bytes("key3|"));

  std::thread writer([rx = std::move(input_rx), device]() mutable {
    pty_input_writer(std::move(rx), device, std::make_shared<const StopSignal>());
  });
  // The writer has taken everything and waits for room, holding its lock.
  while (queue->has_queued()) std::this_thread::yield();
  line->send_typed(bytes("key4|"));
  EXPECT_EQ(queue->queued_bytes(), 5U);

  const std::string sent = "key1|" + paste + "key2|key3|key4|";
  got = "key1|" + got + read_slave(pty.slave.get(), sent.size() - 5 - got.size());
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent);

  // The last sender gone, the writer ends.
  line.reset();
  queue.reset();
  writer.join();
}

}  // namespace
}  // namespace vexa::host::shells
