// The UI side of a transport: batching, notices, the exit report, and the re-arm of the
// notifier that closes the race with a producer queuing just before the flag is cleared.
#include "session/transport_session.h"

#include <algorithm>
#include <span>

#include "session/input_line.h"
#include "session/transport_channels.h"
#include "unicode/white_space.h"

namespace vexa::session {

namespace {

// Drains the channel ends of a transport into a terminal and carries input back. Each
// pump_session_output call feeds up to budget batches, takes the exit report, and then either
// raises the notifier again or clears it. Between pumps, current_batch_ keeps output received but
// not yet fed and pending_notices_ keeps notices not yet returned; the constructor fills both for
// the first pump. Typed bytes and terminal replies share one InputLine, which the session lets go
// of once the exit is taken.
constexpr std::size_t kBatchChunks = 32;
constexpr std::size_t kBatchBytes = 65'536;
// Under a deadline a batch is fed this much at a time: a whole batch of scrolling lines takes
// several milliseconds, and the share it runs over is what the focused tab's echo waits for.
constexpr std::size_t kDeadlineSlice = 4096;

}  // namespace

TransportSession::TransportSession(TransportChannels channels, std::shared_ptr<OutputWaker> waker,
                                   std::uint64_t session_identity)
    : channels_(std::make_unique<TransportChannels>(std::move(channels))),
      session_identity_(session_identity),
      waker_(std::move(waker)),
      first_activity_(std::make_shared<std::atomic<bool>>(true)) {
  channels_->notifier.set_waker(waker_);
  if (channels_->input.valid()) {
    input_ = std::make_shared<InputLine>(std::move(channels_->input), channels_->notifier,
                                         std::move(channels_->direct_input));
  }
  current_batch_ = receive_output_batch();
  collect_notices();
  take_exit();
  // The receives above took items off the queues, so a pump has to be asked for. If the flag was
  // already raised, set_waker has delivered that wake and this call does nothing.
  if (current_batch_ || exited_ || !pending_notices_.empty()) notify_output(channels_->notifier);
}

TransportSession::~TransportSession() = default;

TransportKind TransportSession::transport_kind() const { return channels_->transport_kind; }

std::optional<NoticeKind> TransportSession::exit_notice_kind() const {
  return channels_->exit_notice_kind;
}

void TransportSession::send_input(Bytes bytes, base::Instant stamp) {
  if (!input_ || input_->closed()) return;
  last_input_at_ = stamp;
  input_->send_typed(std::move(bytes));
}

void TransportSession::resize(std::uint16_t columns, std::uint16_t rows,
                              std::uint32_t pixel_width, std::uint32_t pixel_height) {
  if (!channels_->resize.valid()) return;
  (void)channels_->resize.send(TerminalSize{
      .columns = columns, .rows = rows, .pixel_width = pixel_width, .pixel_height = pixel_height});
}

void TransportSession::request_redraw() {
  if (channels_->command.valid()) (void)channels_->command.try_send(Unit{});
}

void TransportSession::connect_terminal_replies(SessionTerminal& terminal) {
  if (!input_ || input_->closed()) return;
  // The terminal holds this writer, so a weak pointer keeps it from extending the InputLine's
  // life; replies that come after its end are dropped.
  terminal.set_pty_writer([line = std::weak_ptr<InputLine>(input_)](Bytes reply) {
    if (const auto input = line.lock()) input->send_reply(std::move(reply));
  });
}

std::optional<Bytes> TransportSession::receive_output_batch() {
  if (!channels_->output.valid()) return std::nullopt;
  auto first = channels_->output.try_receive();
  if (!first) return std::nullopt;
  Bytes batch = std::move(*first);
  std::size_t chunks = 1;
  // Both limits are tested before a chunk is taken, so a batch of 65,535 bytes still accepts one
  // more whole chunk and may end above kBatchBytes.
  while (chunks < kBatchChunks && batch.size() < kBatchBytes) {
    auto next = channels_->output.try_receive();
    if (!next) break;
    batch.insert(batch.end(), next->begin(), next->end());
    recycle(std::move(*next));
    ++chunks;
  }
  return batch;
}

void TransportSession::recycle(Bytes chunk) {
  if (channels_->chunk_pool) channels_->chunk_pool->give(std::move(chunk));
}

void TransportSession::collect_notices() {
  if (!channels_->notices.valid()) return;
  while (auto notice = channels_->notices.try_receive()) {
    if (notice->program) started_program_ = notice->program;
    pending_notices_.push_back(std::move(*notice));
  }
}

void TransportSession::take_exit() {
  if (exited_ || !channels_->exit.valid() || !channels_->exit_notice_kind) return;
  auto report = channels_->exit.try_receive();
  if (!report) {
    // A sender gone without a report ends the polling but leaves exited_ false; while the report
    // is merely not there yet, the receiver is kept.
    if (report.error() == RecvError::Closed) channels_->exit = {};
    return;
  }
  channels_->exit = {};
  const std::string title = session_exit_text(*report);
  // A blank title only suppresses the notice; the exit and its code are still recorded below.
  if (!unicode::trim_white_space(title).empty()) {
    SessionNotice notice;
    notice.text = title;
    notice.detail = report->detail;
    notice.tone = report->tone;
    notice.kind = *channels_->exit_notice_kind;
    pending_notices_.push_back(std::move(notice));
  }
  exited_ = true;
  exit_code_ = report->exit_code;
  first_activity();
}

void TransportSession::release_when_up(SessionTerminal& terminal) {
  if (std::optional<Bytes> bytes = std::exchange(when_up_, std::nullopt)) terminal.feed(*bytes);
}

void TransportSession::first_activity() {
  // The flag starts true and exchange lets one caller through, so wake_session runs at most once,
  // whether output or the exit comes first.
  if (first_activity_->exchange(false) && waker_) waker_->wake_session(session_identity_);
}

namespace {

// Polls the connected one-shot; true when it fired now. Either outcome drops the end.
bool poll_connected(OneshotReceiver<Unit>& connected) {
  if (!connected.valid()) return false;
  auto signal = connected.try_receive();
  if (signal) {
    connected = {};
    return true;
  }
  if (signal.error() == RecvError::Closed) connected = {};
  return false;
}

}  // namespace

PumpResult pump_session_output(TransportSession& session, SessionTerminal& terminal,
                               std::uint32_t budget, std::optional<PumpDeadline> deadline) {
  PumpResult result;
  const bool ssh = session.channels_->transport_kind == TransportKind::Ssh;
  result.connected = poll_connected(session.channels_->connected);
  if (result.connected) session.release_when_up(terminal);
  session.collect_notices();

  const bool local_shell = session.channels_->transport_kind == TransportKind::LocalShell;
  for (std::uint32_t i = 0; i < budget; ++i) {
    // A batch left by the constructor or an earlier pump goes first, which keeps the bytes in
    // order.
    std::optional<Bytes> batch = std::exchange(session.current_batch_, std::nullopt);
    if (!batch) batch = session.receive_output_batch();
    if (!batch) break;
    session.first_activity();
    if (batch->empty()) continue;
    if (session.when_up_) {
      // An SSH session's output follows its connected signal, which may have come meanwhile.
      if (ssh && !result.connected) result.connected = poll_connected(session.channels_->connected);
      if (!ssh || result.connected) session.release_when_up(terminal);
    }
    const std::span<const std::uint8_t> bytes(*batch);
    // With a deadline, a 10,000-byte batch is fed as 4096, 4096 and 1808 bytes. The clock is read
    // after each slice, so even a deadline already past lets one slice through.
    const std::size_t slice = deadline ? kDeadlineSlice : bytes.size();
    bool past = false;
    std::size_t at = 0;
    while (at < bytes.size() && !past) {
      const std::span<const std::uint8_t> part = bytes.subspan(at, std::min(slice, bytes.size() - at));
      if (local_shell) terminal.scan_win32_input_mode(part);
      terminal.feed(part);
      switch (terminal.take_win32_input_mode()) {
        case Win32InputModeChange::Disabled: session.win32_input_mode_ = false; break;
        // Only a local shell can turn the mode on; for other transports this stores false, and
        // input_encoding_mode stays at Engine.
        case Win32InputModeChange::Enabled: session.win32_input_mode_ = local_shell; break;
        case Win32InputModeChange::None: break;
      }
      at += part.size();
      past = deadline && base::clock_now(*deadline->clock) >= deadline->until;
    }
    result.fed = true;
    result.fed_bytes += at;
    // The deadline cut the batch short: the fed bytes are removed and the rest waits for the next
    // pump.
    if (at < bytes.size()) {
      batch->erase(batch->begin(), batch->begin() + static_cast<std::ptrdiff_t>(at));
      session.current_batch_ = std::move(batch);
    } else {
      session.recycle(std::move(*batch));
    }
    if (past) break;
  }

  session.collect_notices();
  session.take_exit();
  if (session.exited_) {
    session.input_.reset();
    terminal.clear_pty_writer();
  }
  // Picks up notices queued since the collect above, so they are returned together with the exit's
  // notice.
  session.collect_notices();

  if (session.current_batch_) {
    // A zero budget left the batch where it was.
    notify_output(session.channels_->notifier);
    // While the flag is still raised, the notify above wakes nobody; more tells the caller
    // directly that output is left.
    result.more = true;
  } else {
    std::optional<Bytes> next = session.receive_output_batch();
    if (!next) {
      // The clear must sit between the two receives. Output queued after the first one may have
      // met a raised flag and woken nobody, so the second looks for it; output announced after the
      // clear raises a new wake.
      session.channels_->notifier.clear_pending();
      next = session.receive_output_batch();
    }
    if (next) {
      session.current_batch_ = std::move(next);
      notify_output(session.channels_->notifier);
      result.more = true;
    } else {
      // Reached only with no output left to feed; an SSH session never reports finished.
      result.finished = session.exited_ && session.channels_->transport_kind != TransportKind::Ssh;
    }
  }

  // After the notifier's clear: a take that makes room from here on wakes another pump.
  if (session.input_) session.input_->flush();

  if (!result.connected) {
    result.connected = poll_connected(session.channels_->connected);
    if (result.connected) session.release_when_up(terminal);
  }
  // Held bytes that were not released by now are discarded, since a session that has ended will
  // not come up.
  if (session.exited_) session.when_up_.reset();
  result.notices = std::move(session.pending_notices_);
  session.pending_notices_.clear();
  return result;
}

bool cancel_connecting(TransportSession& session) {
  auto& channels = *session.channels_;
  // poll_connected drops the connected end once it fires or closes, so a valid end means that no
  // pump has seen the connection come up.
  if (!channels.connected.valid() || session.exited_ ||
      channels.transport_kind != TransportKind::Ssh || !channels.stop.valid()) {
    return false;
  }
  OneshotSender<Unit> stop = std::move(channels.stop);
  // The send comes first, so the stop request goes out even when a missing notice kind makes the
  // result false.
  return stop.send(Unit{}) && channels.exit_notice_kind.has_value();
}

std::optional<NoticeKind> request_disconnect(TransportSession& session) {
  auto& channels = *session.channels_;
  // The connected end is not consulted here, so this also stops a session that is still
  // connecting.
  if (session.exited_ || channels.transport_kind != TransportKind::Ssh || !channels.stop.valid()) {
    return std::nullopt;
  }
  OneshotSender<Unit> stop = std::move(channels.stop);
  return stop.send(Unit{}) ? channels.exit_notice_kind : std::nullopt;
}

InputEncoding input_encoding_mode(const TransportSession& session, const SessionTerminal& terminal) {
  // The kitty state matters only while win32-input-mode is on; with both on, the result is
  // EngineThenText.
  if (!session.win32_input_mode_) return InputEncoding::Engine;
  return terminal.kitty_keyboard_active() ? InputEncoding::EngineThenText : InputEncoding::Win32Records;
}

}  // namespace vexa::session
