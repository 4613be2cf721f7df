// The writer thread of a download's local file.
#include "ssh_client/local_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "base/runtime_thread.h"
#include "session/async.h"
#include "session/channel_await.h"

namespace vexa::ssh_client {

struct LocalFileWriter::Shared {
  std::atomic<int> error{0};       // the first failed write's errno
  std::atomic<bool> flush{false};  // set before the sender goes: write all, then flush
  std::atomic<bool> stop{false};   // set before the sender goes: leave the rest
  session::CrossThreadResult<int> done;
};

namespace {

// 0, or the errno of the failed write.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Has the disk start on what was written, a step at a time, while the copy goes on: the flush
// at the end then waits for the last step only, not for the whole file.
class Writeback {
 public:
  void written(int fd, std::uint64_t end) {
    if (end - started_ < kStep) return;
    // Only a head start: a failure here is the flush's to report.
    (void)::sync_file_range(fd, static_cast<off_t>(started_), static_cast<off_t>(end - started_),
                            SYNC_FILE_RANGE_WRITE);
    started_ = end;
  }

 private:
  static constexpr std::uint64_t kStep = 8u << 20;
  std::uint64_t started_ = 0;
};

struct Job {
  base::UniqueFd file;
  session::QueueReceiver<sftp::FileBytes> queue;
  std::shared_ptr<LocalFileWriter::Shared> shared;
};

void run(Job& job) {
  Writeback writeback;
  std::uint64_t written = 0;
  int error = 0;
  for (;;) {
    auto bytes = job.queue.receive_blocking();
    if (!bytes || job.shared->stop.load()) break;
    error = write_all(job.file.get(), bytes->data(), bytes->size());
    if (error != 0) {
      // Stored before the queue goes, so a sender told the queue is gone finds it.
      job.shared->error.store(error);
      break;
    }
    written += bytes->size();
    writeback.written(job.file.get(), written);
  }
  if (error == 0 && job.shared->flush.load() && !job.shared->stop.load() &&
      ::fsync(job.file.get()) != 0) {
    error = errno;
  }
  job.queue = {};
  job.file = base::UniqueFd();
  job.shared->done.deliver(error);
}

}  // namespace

std::expected<LocalFileWriter, base::IoError> LocalFileWriter::start(base::UniqueFd file) {
  auto [sender, receiver] = session::make_byte_bounded<sftp::FileBytes>(kQueuedBytes);
  auto shared = std::make_shared<Shared>();
  auto job = std::make_shared<Job>(Job{std::move(file), std::move(receiver), shared});
  auto started = base::start_plain_runtime_thread("download", [job] { run(*job); });
  if (!started) return std::unexpected(started.error());
  return LocalFileWriter(std::move(sender), std::move(shared));
}

LocalFileWriter::~LocalFileWriter() {
  // Before the sender goes with the members.
  if (shared_) shared_->stop.store(true);
}

asio::awaitable<int> LocalFileWriter::write(sftp::FileBytes bytes) {
  if (const int error = shared_->error.load(); error != 0) co_return error;
  if (co_await session::send(queue_, std::move(bytes))) co_return 0;
  // The writer lets the queue go early only after a failed write.
  const int error = shared_->error.load();
  co_return error != 0 ? error : EPIPE;
}

asio::awaitable<int> LocalFileWriter::finish(bool flush) {
  (flush ? shared_->flush : shared_->stop).store(true);
  queue_ = session::QueueSender<sftp::FileBytes>();
  co_return co_await shared_->done.wait();
}

}  // namespace vexa::ssh_client
