// The channels of a terminal that could not start.
#include "session/failed_shell_session.h"

#include <optional>

#include "session/session_notice.h"
#include "session/transport_channels.h"

namespace vexa::session {

TransportChannels failed_shell_session(std::string_view message, TransportKind kind) {
  TransportChannels channels;
  auto [output_tx, output_rx] = make_bounded<OutputChunk>(1);
  auto [notice_tx, notice_rx] = make_unbounded<SessionNotice>();
  auto [input_tx, input_rx] = make_unbounded<Bytes>();
  auto [size_tx, size_rx] = make_watch<TerminalSize>({});
  (void)notice_tx.try_send(
      status_notice_new(NoticeKind::LocalShell, NoticeTone::Failure, message, std::nullopt, false));
  channels.output = std::move(output_rx);
  channels.notices = std::move(notice_rx);
  channels.input = std::move(input_tx);
  channels.resize = std::move(size_tx);
  channels.transport_kind = kind;
  channels.exit_notice_kind =
      kind == TransportKind::LocalShell ? NoticeKind::LocalShell : NoticeKind::Container;
  // The output and notice senders and the input and size receivers end with this scope: the
  // output reads as closed and whatever is sent to the session is dropped.
  return channels;
}

}  // namespace vexa::session
