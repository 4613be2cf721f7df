// SharedEvent on an eventfd.
#include "containers/shared_event.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

#include "containers/deadline.h"

namespace vexa::containers {

// The counter starts at zero, the unset state. Copies of the event share one State, so the
// descriptor closes with the last of them.
std::expected<SharedEvent, EngineError> SharedEvent::create() {
  base::UniqueFd fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!fd) return std::unexpected(os_failure("eventfd", errno));
  return SharedEvent(std::make_shared<State>(State{std::move(fd)}));
}

void SharedEvent::set() const {
  const std::uint64_t one = 1;
  // The counter only fails to take more past 2^64 - 2: it is set either way.
  (void)!::write(state_->fd.get(), &one, sizeof one);
}

// A poll with no waiting looks at the counter without reading it; a read would put it back to zero
// and unset the event for everyone.
bool SharedEvent::is_set() const {
  pollfd p{state_->fd.get(), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

std::expected<bool, EngineError> SharedEvent::wait(std::optional<base::Duration> limit) const {
  const Deadline deadline = deadline_after(limit);
  for (;;) {
    pollfd p{state_->fd.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, poll_timeout_ms(deadline));
    if (ready == 1) return true;
    if (ready == 0) {
      if (!has_passed(deadline)) continue;
      return false;
    }
    // An interrupted poll goes round again. The deadline was fixed once, before the loop, so
    // signals do not lengthen the wait.
    if (errno != EINTR) return std::unexpected(os_failure("poll", errno));
  }
}

}  // namespace vexa::containers
