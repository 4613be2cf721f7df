// Output chunks a reader fills and the UI thread hands back once it has fed them, so a flood
// runs on a few buffers that keep their room instead of a new allocation per read.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "session/session_terminal.h"

namespace vexa::session {

class ChunkPool final {
 public:
  // Keeps at most `keep` chunks; what is handed back beyond that is freed.
  explicit ChunkPool(std::size_t keep) : keep_(keep) {}

  // An empty chunk, with the room of one handed back when one waits.
  [[nodiscard]] OutputChunk take();
  void give(OutputChunk chunk);

 private:
  std::mutex mutex_;
  std::vector<OutputChunk> free_;
  std::size_t keep_;
};

}  // namespace vexa::session
