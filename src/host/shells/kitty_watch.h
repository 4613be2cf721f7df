// The kitty keyboard watch: a program that switched the terminal to the kitty keyboard protocol
// and ended without restoring it (killed, say) would leave the shell's prompt reading kitty key
// codes. Once a request was seen and the shell has no child process left, the watch feeds the
// terminal the pop of 99 levels as if the shell had printed it.
#pragma once

#include <sys/types.h>

#include <asio/awaitable.hpp>
#include <atomic>
#include <expected>
#include <memory>

#include "session/transport_session.h"

namespace vexa::host::shells {

// Whether some process has `pid` as its parent (from /proc); errno when /proc cannot be read.
[[nodiscard]] std::expected<bool, int> has_child_processes(pid_t pid);

struct KittyWatchState {
  session::WeakQueueSender<session::OutputChunk> output;  // does not keep the output open
  std::shared_ptr<std::atomic<bool>> kitty_mode;
  session::OutputNotifier notifier;
  pid_t pid = 0;
};

// Every 250 ms until the reader has dropped the output queue.
asio::awaitable<void> kitty_mode_watch(KittyWatchState state);

}  // namespace vexa::host::shells
