// ForwardManager: runs saved forwards through one worker per saved server (a thread holding that
// server's one SSH connection). It hands start and stop commands to the workers, keeps every
// forward's live state in a state table, and announces each change through its change sink; the
// workers record states through it and hand their unfinished commands back when they end, so no
// command is lost when a worker ends while commands arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "session/channel.h"
#include "ssh_client/forward_records.h"
#include "ssh_client/poison_mutex.h"
#include "ssh_client/ssh_error.h"
#include "transport/saved_forward.h"

namespace vexa::transport {

// A signal without a value; a sender dropped without sending counts as sent.
using DoneSender = session::OneshotSender<std::monostate>;
using DoneReceiver = session::OneshotReceiver<std::monostate>;

struct ForwardStartRequest {
  bool wait_previous = false;
  DoneReceiver previous_stopped;  // set with wait_previous
  SavedForward forward;
};

struct StartForward {
  ForwardStartRequest request;
};
struct StopForward {
  std::uint64_t forward_id = 0;
  DoneSender stopped;  // may be empty
};
using ForwardCommand = std::variant<StartForward, StopForward>;

namespace forward_states {
struct Starting {};
struct Running {
  std::shared_ptr<ssh_client::ForwardShared> shared;
};
struct HostKeyNeeded {
  ssh_client::SshHostKeyPrompt prompt;
};
struct SignInNeeded {
  std::optional<ssh_client::ServerRef> server;  // a jump host; none for the forward's own server
};
struct Failed {
  std::string message;
};
// Its connection was lost (or the last attempt to make it again failed, for the reason given):
// the forward waits to start again on the next connection.
struct Reconnecting {
  std::string reason;
};
struct Off {};
struct On {
  std::uint64_t connections = 0;
};
}  // namespace forward_states

using ForwardStateEntry = std::variant<forward_states::Starting, forward_states::Running,
                                       forward_states::HostKeyNeeded, forward_states::SignInNeeded,
                                       forward_states::Failed, forward_states::Reconnecting>;

// What a state query gives: a copy, independent of the table.
using ForwardState = std::variant<forward_states::Off, forward_states::Starting, forward_states::On,
                                  forward_states::HostKeyNeeded, forward_states::SignInNeeded,
                                  forward_states::Failed, forward_states::Reconnecting>;

// What becomes of the start commands still queued for a worker that ends.
struct ResendStarts {};
struct DiscardStarts {};
using WorkerOutcome = std::variant<ResendStarts, DiscardStarts, ForwardStateEntry>;

// A worker's end of its command channel, with the id that tells it from a later worker's.
struct WorkerChannel {
  std::uint64_t id = 0;
  session::QueueReceiver<ForwardCommand> commands;
};

// The state text of a failed connect: the host-key question, the sign-in question (when the
// catalog lets a failed sign-in ask the user), or the error's user text.
[[nodiscard]] ForwardStateEntry forward_state_from_error(const ssh_client::SshError& error, bool catalog_signs_in);

// The text of a failed listen for the port: in use (684), not allowed (685), else 686.
[[nodiscard]] std::string listen_error_text(const base::IoError& error, std::string_view port);

class ForwardManager {
 public:
  // Starts a worker thread for the server that serves the channel; the system's error text when
  // no thread could be made.
  using WorkerLauncher = std::function<std::expected<void, std::string>(std::uint64_t server_id, WorkerChannel)>;

  // `on_change` announces every state change (it may be called from any thread and must not
  // block); `launcher` may be set later, before the first start.
  explicit ForwardManager(std::function<void()> on_change, WorkerLauncher launcher = {});

  void set_launcher(WorkerLauncher launcher) { launcher_ = std::move(launcher); }

  // Records Starting, then queues the start on the server's worker, making one when the server
  // has none (or only a finished one).
  void request_start(ForwardStartRequest request);
  // Queues the stop on the server's worker; without one the state is cleared at once and
  // `stopped` completed.
  void request_stop(const SavedForward& forward, DoneSender stopped = {});
  // Stops the old version and starts the new one once the old has let go of its port (or after
  // 2 seconds), on whichever servers they run through.
  void restart(const SavedForward& old_version, const SavedForward& new_version);

  [[nodiscard]] ForwardState forward_state_of(const SavedForward& forward);
  // Forwards that are Starting, running or waiting to reconnect.
  [[nodiscard]] std::uint64_t count_active_forwards();

  // None removes the entry (the forward reads Off). Announced also when nothing changed.
  void set_forward_state(std::uint64_t server_id, std::uint64_t forward_id, std::optional<ForwardStateEntry> entry);

  // A worker that could not start or whose run failed: its Starting forwards and those waiting
  // to reconnect fail with the message, and its table entry goes unless a newer worker holds it.
  void worker_failed(std::uint64_t server_id, std::uint64_t channel_id, const std::string& message);

  // A worker's last step: it leaves the worker table first, so later commands make a new worker;
  // the ended forwards go Off; the pending starts and every command still queued are settled by
  // the outcome.
  void finish_worker(std::uint64_t server_id, std::vector<ForwardStartRequest> pending,
                     WorkerChannel& channel, const std::vector<std::uint64_t>& ended,
                     const WorkerOutcome& outcome);

 private:
  struct SeededHash {
    std::size_t seed;
    std::size_t operator()(std::uint64_t key) const;
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const;
  };
  struct WorkerSlot {
    std::uint64_t channel_id = 0;
    session::QueueSender<ForwardCommand> sender;
  };

  void announce() {
    if (on_change_) on_change_();
  }
  void settle(ForwardCommand command, std::uint64_t server_id, const WorkerOutcome& outcome);

  std::function<void()> on_change_;
  WorkerLauncher launcher_;
  ssh_client::PoisonMutex workers_mutex_;
  std::unordered_map<std::uint64_t, WorkerSlot, SeededHash> workers_;
  std::uint64_t next_channel_id_ = 1;  // with workers_mutex_
  ssh_client::PoisonMutex states_mutex_;
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, ForwardStateEntry, SeededHash> states_;
};

}  // namespace vexa::transport
