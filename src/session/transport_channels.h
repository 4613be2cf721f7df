// TransportChannels: the channel ends every transport start returns to its TransportSession.
#pragma once

#include <memory>
#include <optional>

#include "session/channel.h"
#include "session/chunk_pool.h"
#include "session/direct_input.h"
#include "session/output_notifier.h"
#include "session/session_notice.h"
#include "session/session_terminal.h"
#include "session/transport_session.h"

namespace vexa::session {

// What every transport start returns. An end left default-constructed is absent.
struct TransportChannels {
  OneshotSender<Unit> stop;
  OneshotReceiver<SessionExit> exit;
  OneshotReceiver<Unit> connected;  // SSH only
  QueueReceiver<OutputChunk> output;
  std::shared_ptr<ChunkPool> chunk_pool;  // local shells only: where fed chunks go back to
  QueueReceiver<SessionNotice> notices;
  QueueSender<Bytes> input;
  std::shared_ptr<DirectInput> direct_input;  // local shells only: the way past the input's writer
  WatchSender<TerminalSize> resize;
  OutputNotifier notifier;
  QueueSender<Unit> command;  // repaint requests; local shells only
  TransportKind transport_kind = TransportKind::Ssh;
  // The kind of the notice the exit report becomes; none for a transport that reports no exit.
  std::optional<NoticeKind> exit_notice_kind;
};

}  // namespace vexa::session
