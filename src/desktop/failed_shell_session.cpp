// The channels of a shell start that failed.
#include "desktop/failed_shell_session.h"

#include <optional>

#include "session/session_notice.h"

namespace vexa::desktop {

session::TransportChannels failed_shell_session(std::string_view message, std::uint8_t kind) {
  session::TransportChannels channels;
  auto [output_tx, output_rx] = session::make_bounded<session::OutputChunk>(1);
  auto [notice_tx, notice_rx] = session::make_unbounded<session::SessionNotice>();
  auto [input_tx, input_rx] = session::make_unbounded<session::Bytes>();
  auto [size_tx, size_rx] = session::make_watch<session::TerminalSize>({});
  (void)notice_tx.try_send(
      session::status_notice_new(static_cast<std::uint8_t>(session::NoticeKind::LocalShell), session::kToneFailure,
                                 message, std::nullopt, false));
  channels.output = std::move(output_rx);
  channels.notices = std::move(notice_rx);
  channels.input = std::move(input_tx);
  channels.resize = std::move(size_tx);
  channels.transport_kind = kind;
  channels.exit_notice_kind = kind == session::kTransportLocalShell ? 1 : 0;
  // The output and notice senders and the input and size receivers end with this scope: the
  // output reads as closed and whatever is sent to the session is dropped.
  return channels;
}

}  // namespace vexa::desktop
