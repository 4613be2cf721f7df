// The output reader on a pipe, whose backlog (unlike a pty's 4 KiB) can be made large: how it
// merges what waits into chunks and how it ends.
#include "host/shells/pty_threads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace vexa::host::shells {
namespace {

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
                    std::nullopt};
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

}  // namespace
}  // namespace vexa::host::shells
