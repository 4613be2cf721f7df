// HeapReturn: when a burst of output has left enough freed memory in the allocator to give it
// back. The chunks of a flood and the replies a program asked for in bulk are freed as they
// are taken in, and glibc keeps the pages for later: after five million cursor reports the
// heap held 19 MB it no longer used. Once a burst of kBurstBytes or more has been quiet for
// kQuiet, the heap goes back once.
#pragma once

#include <cstddef>
#include <optional>

#include "base/clock.h"

namespace vexa::app {

class HeapReturn {
 public:
  static constexpr std::size_t kBurstBytes = 4u << 20;
  static constexpr base::Duration kQuiet = base::Duration::from_millis(1000);

  // Output was fed into a terminal.
  void fed(std::size_t bytes, base::Instant now);
  // When the heap is to go back, once the output since the last return is enough.
  std::optional<base::Instant> deadline() const;
  // True once the deadline has passed: the caller gives the heap back, the count starts over.
  bool due(base::Instant now);

 private:
  std::size_t bytes_ = 0;
  std::optional<base::Instant> last_fed_;
};

}  // namespace vexa::app
