/*
 * Adds up the bytes fed to terminals and, once a burst is large enough and then quiet, reports the
 * heap return due once and starts counting again.
 */
#include "app/pages/heap_return.h"

namespace vexa::app {

void HeapReturn::fed(std::size_t bytes, base::Instant now) {
  if (bytes == 0) return;
  bytes_ += bytes;
  last_fed_ = now;
}

std::optional<base::Instant> HeapReturn::deadline() const {
  if (bytes_ < kBurstBytes || !last_fed_) return std::nullopt;
  return *last_fed_ + kQuiet;
}

bool HeapReturn::due(base::Instant now) {
  const std::optional<base::Instant> at = deadline();
  if (!at || now < *at) return false;
  bytes_ = 0;
  last_fed_.reset();
  return true;
}

}  // namespace vexa::app
