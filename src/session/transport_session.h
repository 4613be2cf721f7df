// TransportSession: the UI thread's handle on any session transport (local shell, container
// shell or logs, SSH session). It pumps queued output into the terminal in batches, collects
// notices and the one exit report, and passes input, resizes and stop requests back.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "session/session_notice.h"
#include "session/session_terminal.h"
#include "session/terminal_size.h"

namespace vexa::session {

struct TransportChannels;
class InputLine;
class OutputWaker;

// What a session runs on.
enum class TransportKind : std::uint8_t { Ssh, Container, LocalShell };

// The encodings a program can ask its keys in.
enum class InputEncoding : std::uint8_t {
  Engine,          // the terminal engine's encoder alone
  Win32Records,    // win32-input-mode: key records, then plain text
  EngineThenText,  // win32-input-mode with kitty keyboard flags: the engine, then plain text
};

// What one pump did.
struct PumpResult {
  std::vector<SessionNotice> notices;  // arrival order, the exit notice last
  bool fed = false;        // a non-empty batch was fed
  std::size_t fed_bytes = 0;
  bool more = false;       // another batch is waiting: pump again next frame
  bool finished = false;   // exited with nothing left; never for SSH sessions
  bool connected = false;  // the SSH connected signal arrived in this call
};

// When a pump stops feeding before its batch budget is spent: once `clock` reads `until`.
struct PumpDeadline {
  const base::Clock* clock = nullptr;
  base::Instant until;
};

class TransportSession {
 public:
  TransportSession(TransportChannels channels, std::shared_ptr<OutputWaker> waker,
                   std::uint64_t session_identity);
  TransportSession(const TransportSession&) = delete;
  TransportSession& operator=(const TransportSession&) = delete;
  ~TransportSession();

  // Sends the user's bytes while the input channel is open, recording the stamp; else drops
  // them. What the channel has no room for waits, in order, for the next pumps.
  void send_input(Bytes bytes, base::Instant stamp);
  // Publishes the size; nothing happens without a listener.
  void resize(std::uint16_t columns, std::uint16_t rows, std::uint32_t pixel_width,
              std::uint32_t pixel_height);
  // Asks a local shell to repaint; nothing for other transports.
  void request_redraw();
  // Routes the engine's replies onto the input channel (once, right after construction); one
  // the channel has no room for is dropped.
  void connect_terminal_replies(SessionTerminal& terminal);

  // Bytes for the terminal once the transport is up (the SSH connected signal; for the other
  // transports their first output), ahead of what it sends; dropped when it ends first.
  void feed_when_up(Bytes bytes) { when_up_ = std::move(bytes); }

  [[nodiscard]] std::optional<base::Instant> last_input_at() const { return last_input_at_; }
  [[nodiscard]] bool exited() const { return exited_; }
  // Takes an exit report that has already arrived, for a caller that acts on the end before
  // the next pump; true once the transport has exited.
  bool take_arrived_exit() {
    take_exit();
    return exited_;
  }
  [[nodiscard]] std::uint64_t session_identity() const { return session_identity_; }
  [[nodiscard]] TransportKind transport_kind() const;
  [[nodiscard]] std::optional<NoticeKind> exit_notice_kind() const;
  // The program's exit code once the exit report has been taken and carried one; asks nothing
  // of the transport.
  [[nodiscard]] std::optional<std::uint32_t> exit_status() const { return exit_code_; }
  // The program its notices named as started (a container shell's), once one has been pumped.
  [[nodiscard]] const std::optional<std::string>& started_program() const { return started_program_; }

  friend PumpResult pump_session_output(TransportSession& session, SessionTerminal& terminal,
                                        std::uint32_t budget, std::optional<PumpDeadline> deadline);
  friend bool cancel_connecting(TransportSession& session);
  friend std::optional<NoticeKind> request_disconnect(TransportSession& session);
  friend InputEncoding input_encoding_mode(const TransportSession& session,
                                          const SessionTerminal& terminal);

 private:
  std::optional<Bytes> receive_output_batch();
  // Hands a chunk whose bytes are fed or copied back to the transport's reader.
  void recycle(Bytes chunk);
  void collect_notices();
  void take_exit();
  void first_activity();
  void release_when_up(SessionTerminal& terminal);

  // Apart, so that the session's users do not parse the channels' coroutine side.
  std::unique_ptr<TransportChannels> channels_;
  // The input channel's sending side (the terminal's reply writer holds it weakly); none once
  // the transport exited.
  std::shared_ptr<InputLine> input_;
  std::uint64_t session_identity_;
  std::vector<SessionNotice> pending_notices_;
  std::optional<Bytes> current_batch_;
  std::optional<Bytes> when_up_;
  std::shared_ptr<OutputWaker> waker_;
  std::shared_ptr<std::atomic<bool>> first_activity_;
  std::optional<base::Instant> last_input_at_;
  bool exited_ = false;
  std::optional<std::uint32_t> exit_code_;
  std::optional<std::string> started_program_;
  bool win32_input_mode_ = false;
};

// Feeds up to `budget` batches into the terminal (at least one, when output waits, past the
// deadline), collects notices and the exit report, and sends the user's input that waits for
// room.
PumpResult pump_session_output(TransportSession& session, SessionTerminal& terminal,
                               std::uint32_t budget, std::optional<PumpDeadline> deadline = {});

// Stops an SSH session that has not connected yet. True only when a live receiver got the stop
// and the transport reports its exit.
bool cancel_connecting(TransportSession& session);

// Stops an SSH session: the notice kind for a "Disconnecting" notice, or none when nothing was
// stopped or the session reports no exit.
std::optional<NoticeKind> request_disconnect(TransportSession& session);

// What the session's program asked for, as its transport saw the requests go by.
InputEncoding input_encoding_mode(const TransportSession& session, const SessionTerminal& terminal);

}  // namespace vexa::session
