// LocalFileWriter: a download's local file, written on a thread of its own so the disk's time
// overlaps the transfer: the session's thread only queues each answer's bytes, and the writes,
// the early starts of the disk's writeback and the flush at the end are the writer's. At most
// `kQueuedBytes` wait; while the queue is full the sender waits, and with it the reads ahead.
#pragma once

#include <asio/awaitable.hpp>

#include <cstddef>
#include <expected>
#include <memory>

#include "base/io_error.h"
#include "base/unique_fd.h"
#include "session/channel.h"
#include "ssh_client/sftp_file.h"

namespace vexa::ssh_client {

inline constexpr std::size_t kQueuedBytes = 16u << 20;

class LocalFileWriter {
 public:
  // Takes the open file; the system's error when no thread could be started.
  static std::expected<LocalFileWriter, base::IoError> start(base::UniqueFd file);
  LocalFileWriter(LocalFileWriter&&) noexcept = default;
  LocalFileWriter& operator=(LocalFileWriter&&) noexcept = default;
  // Without `finish`: the writer stops after the write under way, and leaves the rest.
  ~LocalFileWriter();

  // Queues the bytes after those queued before; the errno of a failed write, once one failed
  // (what was queued after it is not written).
  asio::awaitable<int> write(sftp::FileBytes bytes);
  // Waits until the thread is done with the file: with `flush`, everything queued is written
  // and flushed to the disk; without, it stops after the write under way. 0, or the errno of
  // the first failure.
  asio::awaitable<int> finish(bool flush);

  struct Shared;

 private:
  LocalFileWriter(session::QueueSender<sftp::FileBytes> queue, std::shared_ptr<Shared> shared)
      : queue_(std::move(queue)), shared_(std::move(shared)) {}
  session::QueueSender<sftp::FileBytes> queue_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace vexa::ssh_client
