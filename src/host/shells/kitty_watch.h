// The kitty keyboard watch: a program that switched the terminal to the kitty keyboard protocol
// and ended without restoring it (killed, say) would leave the shell's prompt reading kitty key
// codes. Once a request was seen and the shell has no child process left, the watch feeds the
// terminal the pop of 99 levels as if the shell had printed it. It sleeps on the requests and on
// the ends of the shell's children (their pidfds), never on a timer.
#pragma once

#include <sys/types.h>

#include <asio/awaitable.hpp>
#include <expected>
#include <memory>
#include <vector>

#include "session/transport_channels.h"

namespace vexa::host::shells {

// The processes that have `pid` as their parent (from /proc); errno when /proc cannot be read.
[[nodiscard]] std::expected<std::vector<pid_t>, int> child_processes(pid_t pid);

struct KittyWatchState {
  // One item per request the reader has queued as output; closed when the reader stops.
  session::QueueReceiver<session::Unit> requests;
  session::WeakQueueSender<session::OutputChunk> output;  // does not keep the output open
  session::OutputNotifier notifier;
  pid_t pid = 0;
};

// Until the reader stops.
asio::awaitable<void> kitty_mode_watch(KittyWatchState state);

}  // namespace vexa::host::shells
