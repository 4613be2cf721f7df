// The free list behind ChunkPool.
#include "session/chunk_pool.h"

#include <utility>

namespace vexa::session {

OutputChunk ChunkPool::take() {
  const std::lock_guard lock(mutex_);
  if (free_.empty()) return {};
  OutputChunk chunk = std::move(free_.back());
  free_.pop_back();
  return chunk;
}

void ChunkPool::give(OutputChunk chunk) {
  // A chunk without room would fill one of the keep_ places and spare no later allocation.
  if (chunk.capacity() == 0) return;
  chunk.clear();
  const std::lock_guard lock(mutex_);
  // Past keep_ the chunk is freed with the parameter, after the lock is released.
  if (free_.size() < keep_) free_.push_back(std::move(chunk));
}

}  // namespace vexa::session
